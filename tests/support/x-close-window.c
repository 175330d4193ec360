/* Asks the windows of a process to close, as a window manager's close button does: every
   top-level window whose _NET_WM_PID is the given process id and that takes WM_DELETE_WINDOW gets
   that message. "x-close-window 1234" closes the windows of process 1234. Exits 1 when the
   process has no such window. */

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

/* True only when the window's _NET_WM_PID holds exactly one 32-bit cardinal equal to pid; Xlib
   hands format-32 items back as longs, hence the unsigned long read. */
static int ownedBy (Display* display, Window window, Atom pidAtom, unsigned long pid)
{
    Atom actualType;
    int format;
    unsigned long count, remaining;
    unsigned char* data = NULL;
    int owned = 0;

    if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &actualType, &format, &count,
                            &remaining, &data)
            == Success
        && data != NULL && count == 1 && format == 32)
        owned = *(unsigned long*) data == pid;

    /* Freed whenever Xlib returned data, even when the property had the wrong shape. */
    if (data != NULL)
        XFree (data);

    return owned;
}

/* Scans the window's WM_PROTOCOLS list for deleteAtom; a window without the property yields 0. */
static int takesDelete (Display* display, Window window, Atom deleteAtom)
{
    Atom* protocols = NULL;
    int count = 0;
    int found = 0;

    if (XGetWMProtocols (display, window, &protocols, &count))
    {
        for (int i = 0; i < count; ++i)
            found = found || protocols[i] == deleteAtom;

        XFree (protocols);
    }

    return found;
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf (stderr, "usage: x-close-window <process id>\n");
        return 2;
    }

    Display* display = XOpenDisplay (NULL);

    if (display == NULL)
    {
        fprintf (stderr, "x-close-window: cannot open the display\n");
        return 2;
    }

    /* Text that is not a number gives 0, which matches no window, so the program then exits 1. */
    const unsigned long pid = strtoul (argv[1], NULL, 10);
    const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    const Atom protocolsAtom = XInternAtom (display, "WM_PROTOCOLS", False);
    const Atom deleteAtom = XInternAtom (display, "WM_DELETE_WINDOW", False);

    Window root, parent;
    Window* children = NULL;
    unsigned int count = 0;
    int sent = 0;

    /* Only direct children of the root window are examined. */
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            if (! ownedBy (display, children[i], pidAtom, pid) || ! takesDelete (display, children[i], deleteAtom))
                continue;

            /* Zero-filled so the fields not set below reach the window as zeros. */
            XEvent event = { 0 };
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = protocolsAtom;
            event.xclient.format = 32;
            /* The WM_PROTOCOLS message carries the protocol atom in the first item and a timestamp
               in the second. */
            event.xclient.data.l[0] = (long) deleteAtom;
            event.xclient.data.l[1] = CurrentTime;
            /* Sent to the window itself with an empty event mask, so it goes to the client that
               created the window. */
            XSendEvent (display, children[i], False, NoEventMask, &event);
            ++sent;
        }

        if (children != NULL)
            XFree (children);
    }

    /* XSync makes the server receive every queued message before the connection closes. */
    XSync (display, False);
    XCloseDisplay (display);

    if (sent == 0)
        fprintf (stderr, "x-close-window: process %s has no window to close\n", argv[1]);

    /* Exit 0 when at least one window was asked to close, 1 when none was, 2 for bad usage or no
       display. */
    return sent > 0 ? 0 : 1;
}
