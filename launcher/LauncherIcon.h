// The launcher's icon, drawn at start-up in the sizes a window manager asks for, and the
// question sign of the news box where the icon theme has none.
#pragma once

#include <gtk/gtk.h>

// A list of GdkPixbuf (16, 32, 48 and 64 pixels), owned by the caller: free with
// g_list_free_full(list, g_object_unref).
GList* CreateLauncherIcons();

// A question sign of size x size pixels; owned by the caller (g_object_unref).
GdkPixbuf* CreateQuestionIcon(int size);
