#include "platform/gtk/script_dialogs.h"

#include <cstdlib>
#include <deque>
#include <string>

#include "platform/core/test_hooks.h"
#include "platform/gtk/trace.h"

namespace quellmoth::platform::gtk {
namespace {

constexpr const char *kTitle = "Message from embedded content";
// More than this many dialogs within the window are answered without being shown: a loop of
// them would otherwise keep the user from reaching anything else.
constexpr size_t kBurst = 3;
constexpr gint64 kBurstWindowUs = 10 * G_USEC_PER_SEC;
// A message is the frame's text: long enough for what a page says, not for hiding its end.
constexpr size_t kMessageLimit = 2000;

struct ScriptDialogs {
    GtkWindow *parent;
    gint64 window_us;
    std::deque<gint64> recent;
};

gint64 burst_window_us() {
    const std::string given = test_hook(TestHook::dialog_window);
    const long seconds = given.empty() ? 0 : std::strtol(given.c_str(), nullptr, 10);
    return seconds > 0 ? seconds * G_USEC_PER_SEC : kBurstWindowUs;
}

struct Open {
    WebKitScriptDialog *dialog;
    GtkWidget *entry;
};

std::string shown_message(const char *text) {
    std::string message = text ? text : "";
    if (message.size() <= kMessageLimit) return message;
    size_t cut = kMessageLimit;
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
    return message.substr(0, cut) + "…";
}

// Without a word from the user: an alert is dismissed, a question declined, a prompt cancelled,
// and a page that asks before it is left is let go.
void answer_unasked(WebKitScriptDialog *dialog) {
    const auto type = webkit_script_dialog_get_dialog_type(dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
}

void on_response(GtkDialog *widget, gint response, gpointer data) {
    auto *open = static_cast<Open *>(data);
    const bool ok = response == GTK_RESPONSE_OK;
    const auto type = webkit_script_dialog_get_dialog_type(open->dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(open->dialog, ok);
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && ok)
        webkit_script_dialog_prompt_set_text(open->dialog,
                                             gtk_entry_get_text(GTK_ENTRY(open->entry)));
    trace(std::string("script-dialog answered ") + (ok ? "ok" : "cancel"));
    webkit_script_dialog_close(open->dialog);
    webkit_script_dialog_unref(open->dialog);
    gtk_widget_destroy(GTK_WIDGET(widget));
    delete open;
}

gboolean on_script_dialog(WebKitWebView *, WebKitScriptDialog *dialog, gpointer data) {
    auto &state = *static_cast<ScriptDialogs *>(data);
    const gint64 now = g_get_monotonic_time();
    while (!state.recent.empty() && now - state.recent.front() > state.window_us)
        state.recent.pop_front();
    if (state.recent.size() >= kBurst) {
        answer_unasked(dialog);
        trace("script-dialog answered unshown");
        return TRUE;
    }
    state.recent.push_back(now);

    const auto type = webkit_script_dialog_get_dialog_type(dialog);
    const bool alert = type == WEBKIT_SCRIPT_DIALOG_ALERT;
    GtkWidget *widget = gtk_message_dialog_new(
        state.parent,
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        alert ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
        alert ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s", "Content shown in this window says:");
    gtk_window_set_title(GTK_WINDOW(widget), kTitle);
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(widget), "%s",
        shown_message(webkit_script_dialog_get_message(dialog)).c_str());
    GtkWidget *entry = nullptr;
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        entry = gtk_entry_new();
        const char *initial = webkit_script_dialog_prompt_get_default_text(dialog);
        gtk_entry_set_text(GTK_ENTRY(entry), initial ? initial : "");
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(widget))),
                         entry, FALSE, FALSE, 0);
        gtk_widget_show(entry);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
    // Answered later, from the dialog's own response, so no nested main loop runs meanwhile.
    auto *open = new Open{webkit_script_dialog_ref(dialog), entry};
    g_signal_connect(widget, "response", G_CALLBACK(on_response), open);
    gtk_widget_show(widget);
    trace(std::string("script-dialog shown ") + (alert ? "alert" : "question"));
    return TRUE;
}

}  // namespace

void install_script_dialogs(WebKitWebView *view, GtkWindow *parent) {
    auto *state = new ScriptDialogs{parent, burst_window_us(), {}};
    g_signal_connect_data(
        view, "script-dialog", G_CALLBACK(on_script_dialog), state,
        [](gpointer data, GClosure *) { delete static_cast<ScriptDialogs *>(data); },
        static_cast<GConnectFlags>(0));
}

}  // namespace quellmoth::platform::gtk
