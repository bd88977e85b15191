#pragma once
// Message maps: each class that handles messages has a static const table of
// {message, notification code, control id, handler} entries and a link to its
// base class's table. The dispatcher looks a message up in the most derived
// table first, so a class overrides its base's entry for the same message.
//
//   // in the class:            DECLARE_MESSAGE_MAP()
//   // in its source file:
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_WM_PAINT()
//     ON_BN_CLICKED(IDOK, &CMyDlg::OnStart)
//   END_MESSAGE_MAP()
//
// Each kind of entry has one fixed handler signature, checked when the table
// is compiled.

#include "framework/win32/Win32.h"

class CCmdTarget;

// A member function of a CCmdTarget-derived class, with its signature.
class MessageHandler {
 public:
  enum class Kind : unsigned char { none, voidVoid, voidUintLparam, cursorVoid, voidHdrop };
  using VoidVoid = void (CCmdTarget::*)();                   // commands, WM_PAINT
  using VoidUintLparam = void (CCmdTarget::*)(UINT, LPARAM);  // WM_SYSCOMMAND
  using CursorVoid = HCURSOR (CCmdTarget::*)();               // WM_QUERYDRAGICON
  using VoidHdrop = void (CCmdTarget::*)(HDROP);              // WM_DROPFILES

  constexpr MessageHandler() : kind_(Kind::none), voidVoid_(nullptr) {}
  constexpr explicit MessageHandler(VoidVoid f) : kind_(Kind::voidVoid), voidVoid_(f) {}
  constexpr explicit MessageHandler(VoidUintLparam f) : kind_(Kind::voidUintLparam), voidUintLparam_(f) {}
  constexpr explicit MessageHandler(CursorVoid f) : kind_(Kind::cursorVoid), cursorVoid_(f) {}
  constexpr explicit MessageHandler(VoidHdrop f) : kind_(Kind::voidHdrop), voidHdrop_(f) {}

  Kind GetKind() const { return kind_; }
  VoidVoid AsVoidVoid() const { return kind_ == Kind::voidVoid ? voidVoid_ : nullptr; }
  VoidUintLparam AsVoidUintLparam() const { return kind_ == Kind::voidUintLparam ? voidUintLparam_ : nullptr; }
  CursorVoid AsCursorVoid() const { return kind_ == Kind::cursorVoid ? cursorVoid_ : nullptr; }
  VoidHdrop AsVoidHdrop() const { return kind_ == Kind::voidHdrop ? voidHdrop_ : nullptr; }

 private:
  Kind kind_;
  union {
    VoidVoid voidVoid_;
    VoidUintLparam voidUintLparam_;
    CursorVoid cursorVoid_;
    VoidHdrop voidHdrop_;
  };
};

// code and id are 0 for window messages; for WM_COMMAND, code is the
// notification code (0 for menus, accelerators and button clicks) and id the
// command or control id. An entry with message 0 ends a table.
struct MessageMapEntry {
  UINT message;
  UINT code;
  UINT id;
  MessageHandler handler;
};

struct MessageMap {
  const MessageMap* (*getBaseMap)();  // nullptr for the root
  const MessageMapEntry* entries;
};

// The most derived entry for (message, code, id) in map and its bases, or nullptr.
const MessageMapEntry* FindMessageEntry(const MessageMap* map, UINT message, UINT code, UINT id);

// The root of every class with a message map.
class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;

  // Runs the handler of command id with notification code, if this object's
  // map has one. True if it had. Exceptions of the handler pass through.
  bool OnCmdMsg(UINT id, UINT code);

 protected:
  static const MessageMap* GetThisMessageMap();
  virtual const MessageMap* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                        \
 protected:                                          \
  static const MessageMap* GetThisMessageMap();      \
  const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                    \
  const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const MessageMap* theClass::GetThisMessageMap() {                               \
    using ThisClass [[maybe_unused]] = theClass;                                  \
    using TheBaseClass = baseClass;                                               \
    static constexpr MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                    \
      {0, 0, 0, MessageHandler()}};                                          \
    static constexpr MessageMap messageMap = {&TheBaseClass::GetThisMessageMap, entries}; \
    return &messageMap;                                                      \
  }

#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, 0, (id), MessageHandler(static_cast<MessageHandler::VoidVoid>(memberFxn))},

#define ON_BN_CLICKED(id, memberFxn) \
  {WM_COMMAND, BN_CLICKED, (id), MessageHandler(static_cast<MessageHandler::VoidVoid>(memberFxn))},

#define ON_WM_SYSCOMMAND()   \
  {WM_SYSCOMMAND, 0, 0,      \
   MessageHandler(static_cast<MessageHandler::VoidUintLparam>(&ThisClass::OnSysCommand))},

#define ON_WM_PAINT() \
  {WM_PAINT, 0, 0, MessageHandler(static_cast<MessageHandler::VoidVoid>(&ThisClass::OnPaint))},

#define ON_WM_QUERYDRAGICON()  \
  {WM_QUERYDRAGICON, 0, 0,     \
   MessageHandler(static_cast<MessageHandler::CursorVoid>(&ThisClass::OnQueryDragIcon))},

// The handler owns the drop: it calls DragFinish (see DroppedFiles.h).
#define ON_WM_DROPFILES() \
  {WM_DROPFILES, 0, 0, MessageHandler(static_cast<MessageHandler::VoidHdrop>(&ThisClass::OnDropFiles))},
