// Printing the page: Ctrl+P and the page's own window.print() open the
// desktop's print dialog for the page, then WebKit prints it with the printer
// and settings chosen there. The dialog does not hold up the window (no loop
// of its own), and the choices stay for the next print, as in browsers.
#pragma once

#include <gtkmm/printunixdialog.h>
#include <sigc++/trackable.h>

#include <memory>
#include <vector>

#include "gobject_ptr.h"
#include "web/engine_types.h"
#include "web/web_view.h"

namespace vantor {

class PagePrinter : public sigc::trackable {
  public:
    PagePrinter(WebView& view, Gtk::Window& parent);
    ~PagePrinter();

    // Opens the print dialog for the page; brings it forward when it is open.
    void print();
    // How many prints the printer is still working on.
    std::size_t prints_running() const { return running_.size(); }

  private:
    struct Running {
        GObjectPtr<WebKitPrintOperation> operation;
        SignalConnection finished;
        bool done = false;
    };

    void ask(GObjectPtr<WebKitPrintOperation> operation);
    void on_dialog_response(int response);
    static gboolean on_view_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
    static void on_print_finished(WebKitPrintOperation* operation, gpointer self);
    void drop_finished();

    WebView& view_;
    Gtk::Window& parent_;
    std::unique_ptr<Gtk::PrintUnixDialog> dialog_;
    GObjectPtr<WebKitPrintOperation> asking_;  // the print the dialog is open for
    std::vector<std::unique_ptr<Running>> running_;
    Glib::RefPtr<Gtk::PrintSettings> settings_;
    Glib::RefPtr<Gtk::PageSetup> page_setup_;
    SignalConnection view_print_;
};

}  // namespace vantor
