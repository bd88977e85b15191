#include "framework/win32/CmdTarget.h"

const MessageMapEntry* FindMessageEntry(const MessageMap* map, UINT message, UINT code, UINT id) {
  for (; map != nullptr; map = map->getBaseMap != nullptr ? map->getBaseMap() : nullptr) {
    for (const MessageMapEntry* entry = map->entries; entry->message != 0; ++entry) {
      if (entry->message == message && entry->code == code && entry->id == id) return entry;
    }
  }
  return nullptr;
}

const MessageMap* CCmdTarget::GetThisMessageMap() {
  static constexpr MessageMapEntry entries[] = {{0, 0, 0, MessageHandler()}};
  static constexpr MessageMap messageMap = {nullptr, entries};
  return &messageMap;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

bool CCmdTarget::OnCmdMsg(UINT id, UINT code) {
  const MessageMapEntry* entry = FindMessageEntry(GetMessageMap(), WM_COMMAND, code, id);
  if (entry == nullptr) return false;
  const MessageHandler::VoidVoid handler = entry->handler.AsVoidVoid();
  if (handler == nullptr) return false;
  (this->*handler)();
  return true;
}
