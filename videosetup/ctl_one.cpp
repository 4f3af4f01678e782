// ctl_one.cpp -- the setup dialog's window: GTK widgets that show the DialogControls
// record, the player's clicks passed on to Choices, and the OK, Cancel and close paths; and
// the launcher's message box (--message).
#include "Choices.h"
#include "core/AppId.h"
#include "core/Files.h"
#include "core/Language.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>
#endif

#include "core/DisplayRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The dialog's layout in dialog units: a unit is a quarter of the average character width
// across and an eighth of the line height down, so the dialog keeps its proportions at
// every font size.
struct Box {
    int x, y, w, h;
};
static const int DIALOG_W = 208, DIALOG_H = 86;
static const Box LABEL_RESOLUTION = {4, 4, 93, 9};
static const Box LIST_RESOLUTION = {4, 15, 148, 35};
static const Box LABEL_COLOR = {4, 52, 43, 9};
static const Box LIST_COLOR = {4, 62, 73, 21};
static const Box CHECK_FULLSCREEN = {86, 58, 119, 15};
static const Box CHECK_BUMP = {86, 71, 119, 15};
static const Box BUTTON_OK = {155, 15, 50, 14};
static const Box BUTTON_CANCEL = {155, 34, 50, 14};

// The dialog's state and widgets; set up once by BuildDialog, alive until main returns.
static DialogControls controls;
static struct {
    GtkWidget* window;
    GtkWidget* resolutionList;
    GtkWidget* colorList;
    GtkWidget* fullScreen;
    GtkWidget* bumpMapping;
    GtkWidget* ok;
    GtkWidget* cancel;
    GtkListStore* resolutionStore;
    GtkListStore* colorStore;
    bool syncing;   // true while the widgets are being set from `controls`
    bool accepted;  // OK wrote the file: start the game once the dialog has ended
} ui;

// Sets the colour list's rows, selection and enabled state from `controls`.
static void ShowColorList()
{
    ui.syncing = true;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(ui.colorList));
    gtk_tree_selection_unselect_all(selection);
    gtk_list_store_clear(ui.colorStore);
    for (const std::string& item : controls.colorItems) {
        GtkTreeIter iter;
        gtk_list_store_append(ui.colorStore, &iter);
        gtk_list_store_set(ui.colorStore, &iter, 0, item.c_str(), -1);
    }
    gtk_widget_set_sensitive(ui.colorList, controls.colorEnabled);
    if (controls.colorSelection >= 0) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(controls.colorSelection, -1);
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(ui.colorList), path, nullptr, FALSE);
        gtk_tree_path_free(path);
    }
    ui.syncing = false;
}

// Sets the resolution list's rows and selection from `controls`, the selected row in view.
static void ShowResolutionList()
{
    ui.syncing = true;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(ui.resolutionList));
    gtk_tree_selection_unselect_all(selection);
    gtk_list_store_clear(ui.resolutionStore);
    for (const ResolutionEntry& entry : controls.resolutionItems) {
        GtkTreeIter iter;
        gtk_list_store_append(ui.resolutionStore, &iter);
        gtk_list_store_set(ui.resolutionStore, &iter, 0, entry.text.c_str(), -1);
    }
    GtkTreePath* path = gtk_tree_path_new_from_indices(controls.resolution, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(ui.resolutionList), path, nullptr, FALSE);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(ui.resolutionList), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
    ui.syncing = false;
}

// The selected row of a list, -1 for none.
static int SelectedRow(GtkTreeSelection* selection)
{
    GtkTreeModel* model;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

static void OnResolutionChanged(GtkTreeSelection* selection, gpointer)
{
    if (ui.syncing) return;
    if (!SelectResolution(controls, SelectedRow(selection))) {
        ShowResolutionList();
        return;
    }
    ShowColorList();  // the desktop's own resolution and a mode of its own have their forms
}

static void OnColorChanged(GtkTreeSelection* selection, gpointer)
{
    if (ui.syncing) return;
    if (!SelectColor(controls, SelectedRow(selection))) ShowColorList();
}

static void OnFullScreenToggled(GtkToggleButton* box, gpointer)
{
    FullScreenClicked(controls, gtk_toggle_button_get_active(box));
    ShowResolutionList();
    ShowColorList();
}

static void OnBumpMappingToggled(GtkToggleButton* box, gpointer)
{
    controls.bumpMapping = gtk_toggle_button_get_active(box);
}

// A modal box titled "Error" (or title) with one OK button, over the dialog while it shows (null: a
// box of its own); returns once the player has closed it.
static void ErrorBox(GtkWindow* over, const char* text, const std::string& detail, const char* title = nullptr)
{
    if (!title) title = _("Error");
    GtkWidget* box = gtk_message_dialog_new(over, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", detail.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

// OK: the file is written and closed before the dialog ends; a file that cannot be
// written is reported here and the dialog stays, so the player can cancel or retry.
static void OnOk(GtkButton*, gpointer)
{
    unsigned char bytes[SETTINGS_FILE_SIZE];
    EncodeSettings(BuildRecord(controls), bytes);
    std::string error;
    if (!WriteSettingsFile(SETTINGS_FILE, bytes, &error)) {
        ErrorBox(GTK_WINDOW(ui.window), _("The display settings could not be saved."), error);
        return;
    }
    ui.accepted = true;
    gtk_main_quit();
}

static void OnCancel(GtkButton*, gpointer) { gtk_main_quit(); }

// The close box and Alt+F4 end the dialog as Cancel does.
static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer)
{
    gtk_main_quit();
    return TRUE;
}

// Escape does nothing, and Enter works only on a focused push button: on a list or a check
// box it neither activates nor toggles anything.
static gboolean OnKeyPress(GtkWidget* window, GdkEventKey* event, gpointer)
{
    switch (event->keyval) {
    case GDK_KEY_Escape: return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        return focus != ui.ok && focus != ui.cancel;
    }
    default: return FALSE;
    }
}

// A list box: one text column, no header, a border; its accessible name is its label's text
// (without the colon), and the label is its accessible label.
static GtkWidget* NewList(GtkListStore* store, GtkWidget** view, GCallback changed, GtkWidget* label, bool scrolls)
{
    *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(*view), FALSE);
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(*view), FALSE);
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    g_object_set(text, "ypad", 0, NULL);
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(*view), -1, nullptr, text, "text", 0, NULL);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(*view));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_BROWSE);
    g_signal_connect(selection, "changed", changed, nullptr);

    std::string name = gtk_label_get_text(GTK_LABEL(label));
    if (!name.empty() && name.back() == ':') name.pop_back();
    // A language that sets the colon apart (French) leaves a space, maybe a no-break one, before it.
    for (const std::string space : {" ", "\xC2\xA0"})
        while (name.size() >= space.size() && name.compare(name.size() - space.size(), space.size(), space) == 0)
            name.erase(name.size() - space.size());
    AtkObject* list = gtk_widget_get_accessible(*view);
    AtkObject* caption = gtk_widget_get_accessible(label);
    atk_object_set_name(list, name.c_str());
    atk_object_add_relationship(list, ATK_RELATION_LABELLED_BY, caption);
    atk_object_add_relationship(caption, ATK_RELATION_LABEL_FOR, list);

    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
    // The colour list is laid out so that every row shows (DialogUnits), so its scroll bar
    // would never appear; leaving it out also keeps the theme's scroll bar from setting a
    // minimum height taller than a two-row list. The resolution list shows three rows of as
    // many as the display offers, and scrolls.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                   scrolls ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL);
    gtk_container_add(GTK_CONTAINER(scroller), *view);
    // The list takes the focus, never its frame: a disabled list is passed over by Tab.
    gtk_widget_set_can_focus(scroller, FALSE);
    return scroller;
}

static GtkWidget* NewLabel(const char* text)
{
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.5f);
    return label;
}

// Pixels per dialog unit. Start from the font (a unit is a quarter of the average
// character width across, an eighth of the line height down); if a theme's control is
// larger than its box at that scale, scale both directions up alike so that every text
// fits and the dialog keeps its proportions.
static void DialogUnits(GtkWidget* window, GtkWidget* const* widgets, const Box* const* boxes, const int* shownRows,
                        int count, double* unitX, double* unitY)
{
    PangoLayout* layout =
        gtk_widget_create_pango_layout(window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int textW, textH;
    pango_layout_get_pixel_size(layout, &textW, &textH);
    g_object_unref(layout);
    double x = textW / 52.0 / 4.0, y = textH / 8.0;
    double scale = 1.0;
    for (int i = 0; i < count; i++) {
        // A widget asks for no room until shown. A list must show all its rows, plus its
        // border.
        gtk_widget_show_all(widgets[i]);
        int w, h;
        gtk_widget_get_preferred_width(widgets[i], nullptr, &w);
        gtk_widget_get_preferred_height_for_width(widgets[i], w, nullptr, &h);
        if (GTK_IS_SCROLLED_WINDOW(widgets[i])) {
            // Every row's text whole, and the height of as many rows as the box is meant to
            // show (the classic list's three, the colour list's two).
            GtkWidget* view = gtk_bin_get_child(GTK_BIN(widgets[i]));
            gtk_widget_get_preferred_width(widgets[i], &w, nullptr);
            gtk_widget_get_preferred_height(view, nullptr, &h);
            const int rows = gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), nullptr);
            if (rows > shownRows[i] && shownRows[i] > 0) h = h * shownRows[i] / rows;
            h += 4;
        }
        if (w > boxes[i]->w * x * scale) scale = w / (boxes[i]->w * x);
        if (h > boxes[i]->h * y * scale) scale = h / (boxes[i]->h * y);
    }
    *unitX = x * scale;
    *unitY = y * scale;
}

static void Place(GtkWidget* fixed, GtkWidget* widget, const Box& box, double ux, double uy)
{
    int x = (int)(box.x * ux + 0.5), y = (int)(box.y * uy + 0.5);
    int w = (int)((box.x + box.w) * ux + 0.5) - x, h = (int)((box.y + box.h) * uy + 0.5) - y;
    gtk_widget_set_size_request(widget, w, h);
    gtk_fixed_put(GTK_FIXED(fixed), widget, x, y);
}

#ifdef GDK_WINDOWING_X11
// The modes of the display's first screen as the game's video layer sees them: those of the
// primary output (or else the first one showing a picture), turned as its CRTC turns them, and
// the size of the mode it shows. Nothing where the server has no RandR 1.2.
static void ReadXModes(Display* x, DisplayFacts* facts)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(x, &event, &error) || !XRRQueryVersion(x, &major, &minor) || (major == 1 && minor < 2))
        return;
    const Window root = DefaultRootWindow(x);
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(x, root);
    if (!res) return;
    const RROutput primary = XRRGetOutputPrimary(x, root);
    XRROutputInfo* chosen = nullptr;
    for (int i = -1; i < res->noutput && !chosen; i++) {
        const RROutput id = i < 0 ? primary : res->outputs[i];
        if (!id) continue;
        XRROutputInfo* out = XRRGetOutputInfo(x, res, id);
        if (out && out->connection == RR_Connected && out->crtc)
            chosen = out;
        else if (out)
            XRRFreeOutputInfo(out);
    }
    if (chosen) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, res, chosen->crtc);
        const bool turned = crtc && (crtc->rotation & (RR_Rotate_90 | RR_Rotate_270));
        if (crtc && crtc->mode != None) {
            facts->desktopWidth = (int)crtc->width;
            facts->desktopHeight = (int)crtc->height;
        }
        for (int m = 0; m < chosen->nmode; m++)
            for (int k = 0; k < res->nmode; k++)
                if (res->modes[k].id == chosen->modes[m]) {
                    const int w = (int)res->modes[k].width, h = (int)res->modes[k].height;
                    facts->modes.push_back(turned ? std::make_pair(h, w) : std::make_pair(w, h));
                }
        if (crtc) XRRFreeCrtcInfo(crtc);
        XRRFreeOutputInfo(chosen);
    }
    XRRFreeScreenResources(res);
}
#endif

// What the dialog needs to know of the display: the mode it shows and the other modes it has
// (on X, through RandR; a Wayland desktop tells no program of modes, and lets none change them),
// and the room a window has, in the units the game opens its windows in (on Wayland the
// desktop's own; on X the device's pixels over the desktop's scale, as the game reckons it
// from Xft.dpi).
static DisplayFacts ReadDisplayFacts()
{
    DisplayFacts facts;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return facts;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return facts;
    GdkRectangle geometry, area;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    facts.desktopWidth = geometry.width * scale;
    facts.desktopHeight = geometry.height * scale;
    facts.windowAreaWidth = area.width;
    facts.windowAreaHeight = area.height;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        Display* x = gdk_x11_display_get_xdisplay(display);
        const char* dpi = XGetDefault(x, "Xft", "dpi");
        const int units = DesktopScaleFromDpi(dpi ? std::atof(dpi) : 96.0);
        facts.windowAreaWidth = area.width * scale / units;
        facts.windowAreaHeight = area.height * scale / units;
        ReadXModes(x, &facts);
    }
#endif
    return facts;
}

static void BuildDialog()
{
    ui.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(ui.window);
    gtk_window_set_title(window, _("Video setup"));
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    // The tool's own icon, made with the game's data; without it the window has none. It is
    // read as every outside file is (a FIFO or a device in its place must not hold the dialog).
    std::vector<unsigned char> icon;
    if (ReadSmallFile(kSetupIconFile, 4u << 20, &icon)) {
        GInputStream* in = g_memory_input_stream_new_from_data(icon.data(), (gssize)icon.size(), nullptr);
        GError* bad = nullptr;
        if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(in, nullptr, &bad)) {
            gtk_window_set_icon(window, pixbuf);
            g_object_unref(pixbuf);
        }
        if (bad) g_error_free(bad);
        g_object_unref(in);
    }

    ui.resolutionStore = gtk_list_store_new(1, G_TYPE_STRING);
    ui.colorStore = gtk_list_store_new(1, G_TYPE_STRING);
    GtkWidget* labelResolution = NewLabel(_("Display resolution:"));
    GtkWidget* labelColor = NewLabel(_("Color quality:"));
    GtkWidget* resolutionBox =
        NewList(ui.resolutionStore, &ui.resolutionList, G_CALLBACK(OnResolutionChanged), labelResolution, true);
    GtkWidget* colorBox = NewList(ui.colorStore, &ui.colorList, G_CALLBACK(OnColorChanged), labelColor, false);
    ui.fullScreen = gtk_check_button_new_with_label(_(FULL_SCREEN_TEXT));
    ui.bumpMapping = gtk_check_button_new_with_label(_("Use bump-mapping (If supported)"));
    ui.ok = gtk_button_new_with_label(_("OK"));
    ui.cancel = gtk_button_new_with_label(_("Cancel"));

    // The settings in use, where the folder holds a usable file; the desktop's own otherwise.
    std::vector<unsigned char> bytes;
    SettingsRecord saved;
    const bool haveSaved =
        ReadSmallFile(SETTINGS_FILE, SETTINGS_FILE_SIZE, &bytes) && DecodeUsableSettings(bytes, &saved);
    InitDialog(controls, ReadDisplayFacts(), haveSaved ? &saved : nullptr);

    // Every text fits its box: the resolution list's entries of both forms whole, three rows of
    // them in view; the colour list's two.
    for (const auto& form : {FullScreenResolutions(controls.display), WindowResolutions(controls.display)})
        for (const ResolutionEntry& entry : form) {
            GtkTreeIter iter;
            gtk_list_store_append(ui.resolutionStore, &iter);
            gtk_list_store_set(ui.resolutionStore, &iter, 0, entry.text.c_str(), -1);
        }
    for (const char* text : {_(COLOR_GOOD), _(COLOR_BEST)}) {
        GtkTreeIter iter;
        gtk_list_store_append(ui.colorStore, &iter);
        gtk_list_store_set(ui.colorStore, &iter, 0, text, -1);
    }
    GtkWidget* widgets[] = {labelResolution, labelColor, ui.fullScreen, ui.bumpMapping,
                            ui.ok,           ui.cancel,  resolutionBox, colorBox};
    const Box* boxes[] = {&LABEL_RESOLUTION, &LABEL_COLOR,   &CHECK_FULLSCREEN, &CHECK_BUMP,
                          &BUTTON_OK,        &BUTTON_CANCEL, &LIST_RESOLUTION,  &LIST_COLOR};
    const int shownRows[] = {0, 0, 0, 0, 0, 0, RESOLUTION_COUNT, 2};
    double ux, uy;
    DialogUnits(ui.window, widgets, boxes, shownRows, 8, &ux, &uy);

    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui.fullScreen), controls.fullScreen);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui.bumpMapping), controls.bumpMapping);
    ShowResolutionList();
    ShowColorList();

    GtkWidget* fixed = gtk_fixed_new();
    Place(fixed, labelResolution, LABEL_RESOLUTION, ux, uy);
    Place(fixed, resolutionBox, LIST_RESOLUTION, ux, uy);
    Place(fixed, labelColor, LABEL_COLOR, ux, uy);
    Place(fixed, colorBox, LIST_COLOR, ux, uy);
    Place(fixed, ui.fullScreen, CHECK_FULLSCREEN, ux, uy);
    Place(fixed, ui.bumpMapping, CHECK_BUMP, ux, uy);
    Place(fixed, ui.ok, BUTTON_OK, ux, uy);
    Place(fixed, ui.cancel, BUTTON_CANCEL, ux, uy);
    gtk_widget_set_size_request(fixed, (int)(DIALOG_W * ux + 0.5), (int)(DIALOG_H * uy + 0.5));
    gtk_container_add(GTK_CONTAINER(ui.window), fixed);

    // The tab order of the original template: full screen, Cancel, OK, the resolution
    // list, the colour list, bump mapping.
    GList* chain = nullptr;
    for (GtkWidget* w : {ui.fullScreen, ui.cancel, ui.ok, resolutionBox, colorBox, ui.bumpMapping})
        chain = g_list_append(chain, w);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), chain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(chain);

    g_signal_connect(ui.fullScreen, "toggled", G_CALLBACK(OnFullScreenToggled), nullptr);
    g_signal_connect(ui.bumpMapping, "toggled", G_CALLBACK(OnBumpMappingToggled), nullptr);
    g_signal_connect(ui.ok, "clicked", G_CALLBACK(OnOk), nullptr);
    g_signal_connect(ui.cancel, "clicked", G_CALLBACK(OnCancel), nullptr);
    g_signal_connect(ui.window, "delete-event", G_CALLBACK(OnDelete), nullptr);
    g_signal_connect(ui.window, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);

    // A modal frame: the window manager offers moving and closing, no minimise or
    // maximise box.
    gtk_widget_realize(ui.window);
    GdkWindow* frame = gtk_widget_get_window(ui.window);
    gdk_window_set_functions(frame, (GdkWMFunction)(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
    gdk_window_set_decorations(frame, (GdkWMDecoration)(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
    gtk_widget_grab_focus(ui.fullScreen);
}

// The class part of WM_CLASS as the application id; GTK's start-up would give it a capital.
static bool StartToolkit()
{
    const bool up = gtk_init_check(nullptr, nullptr);
    // GTK took the desktop's locale: the messages as the player's language chose them again.
    SetUpLanguage();
    if (!up) return false;
    gdk_set_program_class(QUILL_APPLICATION_ID);
    return true;
}

// `videosetup --message TEXT`: the launcher's way to show a player what went wrong when a
// menu launch has no terminal. One box, "Quillmoor" in its title, TEXT under the headline,
// one OK button, the menu icon. 0 once it was closed, 1 when no display could show it (the
// launcher has already written the line on standard error).
static int ShowMessage(const char* text)
{
    if (!StartToolkit()) return 1;
    gtk_window_set_default_icon_name(QUILL_APPLICATION_ID);
    ErrorBox(nullptr, _("Quillmoor cannot start"), text, "Quillmoor");
    while (gtk_events_pending()) gtk_main_iteration();
    return 0;
}

int main(int argc, char** argv)
{
    // The windows' class (X11) and app id (Wayland) are the application id, which desktops
    // match with the game's menu entry.
    SetUpLanguage();
    g_set_prgname(QUILL_APPLICATION_ID);
    if (argc == 3 && std::strcmp(argv[1], "--message") == 0) return ShowMessage(argv[2]);
    if (argc != 1) {
        // TRANSLATORS: TEXT is the message's placeholder in the usage line.
        std::fprintf(stderr, "%s\n", _("usage: videosetup [--message TEXT]"));
        return 2;
    }
    if (!StartToolkit()) {
        SayLine("videosetup", "%s", _("cannot open the display"));
        return 1;
    }
    BuildDialog();
    gtk_widget_show_all(ui.window);
    gtk_main();

    // The dialog has ended: it leaves the screen before the game opens its own window.
    gtk_widget_destroy(ui.window);
    while (gtk_events_pending()) gtk_main_iteration();
    gdk_display_flush(gdk_display_get_default());

    // The game takes the dialog's place. One that cannot be started (missing, or not a program)
    // is told in a box of its own, the dialog being gone, and ends the tool with 1 so that
    // whatever started it knows too.
    if (ui.accepted) {
        std::string error;
        if (!BecomeProgram(GAME_PROGRAM, &error)) {
            std::fprintf(stderr, "videosetup: %s\n", error.c_str());
            ErrorBox(nullptr, _("The game could not be started."), error + " " + _("The display settings are saved."));
            return 1;
        }
    }
    return 0;
}
