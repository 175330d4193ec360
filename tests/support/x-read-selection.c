/* Prints what the owner of an X selection offers in a given type, as a drop target would ask
   for it: "x-read-selection XdndSelection text/uri-list" during a drag shows the URIs that the
   dragging window hands to whatever it is dropped on. Exits 1 when the selection has no owner
   or the owner does not answer within two seconds. */

#include <X11/Xlib.h>
#include <stdio.h>
#include <sys/select.h>

static int waitForNotify (Display* display, Window window, XEvent* event)
{
    for (int tries = 0; tries < 20; ++tries)
    {
        while (XPending (display) > 0)
        {
            XNextEvent (display, event);

            if (event->type == SelectionNotify && event->xselection.requestor == window)
                return 1;
        }

        fd_set descriptors;
        FD_ZERO (&descriptors);
        FD_SET (ConnectionNumber (display), &descriptors);
        struct timeval pause = { 0, 100000 };
        select (ConnectionNumber (display) + 1, &descriptors, NULL, NULL, &pause);
    }

    return 0;
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf (stderr, "usage: x-read-selection <selection> <type>\n");
        return 2;
    }

    Display* display = XOpenDisplay (NULL);

    if (display == NULL)
    {
        fprintf (stderr, "x-read-selection: cannot open the display\n");
        return 2;
    }

    const Atom selection = XInternAtom (display, argv[1], False);
    const Atom type = XInternAtom (display, argv[2], False);
    const Atom property = XInternAtom (display, "X_READ_SELECTION", False);

    if (XGetSelectionOwner (display, selection) == None)
    {
        fprintf (stderr, "x-read-selection: %s has no owner\n", argv[1]);
        XCloseDisplay (display);
        return 1;
    }

    const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection (display, selection, type, property, window, CurrentTime);
    XFlush (display);

    XEvent event;
    int found = 0;

    if (waitForNotify (display, window, &event) && event.xselection.property != None)
    {
        Atom actualType;
        int format;
        unsigned long count, remaining;
        unsigned char* data = NULL;

        if (XGetWindowProperty (display, window, property, 0, 1 << 20, True, AnyPropertyType, &actualType, &format,
                                &count, &remaining, &data)
                == Success
            && data != NULL)
        {
            fwrite (data, 1, count, stdout);
            fputc ('\n', stdout);
            found = 1;
        }

        if (data != NULL)
            XFree (data);
    }

    if (! found)
        fprintf (stderr, "x-read-selection: no answer in %s\n", argv[2]);

    XDestroyWindow (display, window);
    XCloseDisplay (display);
    return found ? 0 : 1;
}
