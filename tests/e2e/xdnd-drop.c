/* xdnd-drop X Y PATH...: drops files onto the X window at root position X, Y
 * as a file manager does, by the XDND protocol (version 5): XdndEnter with
 * the type text/uri-list, XdndPosition, and XdndDrop once the target has
 * accepted; the paths are handed over as file:// URIs through the
 * XdndSelection. A Wine window that accepts files receives them as
 * WM_DROPFILES.
 *
 * Exit status: 0 dropped and finished, 2 the target refused the drop,
 * 1 anything else (no target, no answer within 10 s, bad arguments). */

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

static Display *display;
static Window source;
static Atom aAware, aEnter, aPosition, aStatus, aDrop, aFinished, aLeave, aSelection, aActionCopy, aUriList;
static char *uris;
static size_t urisLength;

static int fail(const char *why) {
  fprintf(stderr, "xdnd-drop: %s\n", why);
  return 1;
}

/* Appends text to the URI list, growing it as needed. */
static void append(const char *text, size_t length) {
  uris = realloc(uris, urisLength + length + 1);
  if (uris == NULL) exit(fail("out of memory"));
  memcpy(uris + urisLength, text, length);
  urisLength += length;
  uris[urisLength] = '\0';
}

/* file:// and the path, every byte but the unreserved ones and '/' as %XX. */
static void appendUri(const char *path) {
  static const char hex[] = "0123456789ABCDEF";
  append("file://", 7);
  for (const unsigned char *c = (const unsigned char *)path; *c != '\0'; ++c) {
    if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
        strchr("/-._~", *c) != NULL) {
      append((const char *)c, 1);
    } else {
      const char escaped[3] = {'%', hex[*c >> 4], hex[*c & 15]};
      append(escaped, 3);
    }
  }
  append("\r\n", 2);
}

static int hasAware(Window window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  int found = XGetWindowProperty(display, window, aAware, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                 &after, &data) == Success &&
              type != None;
  if (data != NULL) XFree(data);
  return found;
}

/* The XDND-aware window at root position x, y: the top-level window there
 * or the first of its descendants there that carries XdndAware. */
static Window targetAt(int x, int y) {
  Window root = DefaultRootWindow(display);
  Window at = root;
  for (;;) {
    Window child = None;
    int cx, cy;
    if (!XTranslateCoordinates(display, root, at, x, y, &cx, &cy, &child)) return None;
    if (child == None) return at != root && hasAware(at) ? at : None;
    at = child;
    if (hasAware(at)) return at;
  }
}

static void sendClient(Window target, Atom type, long l1, long l2, long l3, long l4) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)source;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

/* Hands the URI list to whoever asks for the XdndSelection. */
static void answerSelection(const XSelectionRequestEvent *request) {
  XEvent reply;
  memset(&reply, 0, sizeof reply);
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = request->display;
  reply.xselection.requestor = request->requestor;
  reply.xselection.selection = request->selection;
  reply.xselection.target = request->target;
  reply.xselection.time = request->time;
  reply.xselection.property = None;
  if (request->selection == aSelection && request->target == aUriList && request->property != None) {
    XChangeProperty(display, request->requestor, request->property, aUriList, 8, PropModeReplace,
                    (const unsigned char *)uris, (int)urisLength);
    reply.xselection.property = request->property;
  }
  XSendEvent(display, request->requestor, False, NoEventMask, &reply);
  XFlush(display);
}

/* Waits (at most until deadline) for a client message of the given type,
 * answering selection requests meanwhile. */
static int waitFor(Atom type, XClientMessageEvent *got, time_t deadline) {
  while (time(NULL) < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) {
        answerSelection(&event.xselectionrequest);
      } else if (event.type == ClientMessage && event.xclient.message_type == type) {
        *got = event.xclient;
        return 1;
      }
    }
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(ConnectionNumber(display), &ready);
    struct timeval wait = {0, 50000};
    select(ConnectionNumber(display) + 1, &ready, NULL, NULL, &wait);
  }
  return 0;
}

/* The server's time now: that of a property change on our own window. */
static Time serverTime(void) {
  Atom stamp = XInternAtom(display, "WEXAL_XDND_TIME", False);
  XChangeProperty(display, source, stamp, XA_STRING, 8, PropModeAppend, NULL, 0);
  XEvent event;
  XWindowEvent(display, source, PropertyChangeMask, &event);
  return event.xproperty.time;
}

int main(int argc, char **argv) {
  if (argc < 4) return fail("usage: xdnd-drop X Y PATH...");
  const int x = atoi(argv[1]);
  const int y = atoi(argv[2]);
  for (int i = 3; i < argc; ++i) appendUri(argv[i]);

  display = XOpenDisplay(NULL);
  if (display == NULL) return fail("cannot open the display");
  aAware = XInternAtom(display, "XdndAware", False);
  aEnter = XInternAtom(display, "XdndEnter", False);
  aPosition = XInternAtom(display, "XdndPosition", False);
  aStatus = XInternAtom(display, "XdndStatus", False);
  aDrop = XInternAtom(display, "XdndDrop", False);
  aFinished = XInternAtom(display, "XdndFinished", False);
  aLeave = XInternAtom(display, "XdndLeave", False);
  aSelection = XInternAtom(display, "XdndSelection", False);
  aActionCopy = XInternAtom(display, "XdndActionCopy", False);
  aUriList = XInternAtom(display, "text/uri-list", False);

  XSetWindowAttributes attributes;
  memset(&attributes, 0, sizeof attributes);
  attributes.event_mask = PropertyChangeMask;
  source = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                         CopyFromParent, CWEventMask, &attributes);
  const Time now = serverTime();
  XSetSelectionOwner(display, aSelection, source, now);
  if (XGetSelectionOwner(display, aSelection) != source) return fail("cannot own the XdndSelection");

  const Window target = targetAt(x, y);
  if (target == None) return fail("no XDND-aware window at that position");

  const time_t deadline = time(NULL) + 10;
  XClientMessageEvent answer;
  sendClient(target, aEnter, 5L << 24, (long)aUriList, None, None);
  sendClient(target, aPosition, 0, ((long)x << 16) | (y & 0xFFFF), (long)now, (long)aActionCopy);
  if (!waitFor(aStatus, &answer, deadline)) return fail("no XdndStatus from the target");
  if ((answer.data.l[1] & 1) == 0) {
    sendClient(target, aLeave, 0, 0, 0, 0);
    fprintf(stderr, "xdnd-drop: the target refused the drop\n");
    return 2;
  }
  sendClient(target, aDrop, 0, (long)now, 0, 0);
  if (!waitFor(aFinished, &answer, deadline)) return fail("no XdndFinished from the target");
  XCloseDisplay(display);
  free(uris);
  return 0;
}
