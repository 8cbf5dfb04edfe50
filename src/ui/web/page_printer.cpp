#include "web/page_printer.h"

#include <glibmm/main.h>
#include <webkit2/webkit2.h>

namespace vantor {

PagePrinter::PagePrinter(WebView& view, Gtk::Window& parent)
    : view_(view),
      parent_(parent),
      view_print_(view.get(), "print", G_CALLBACK(&PagePrinter::on_view_print), this) {}

PagePrinter::~PagePrinter() = default;

void PagePrinter::print() {
    ask(adopt_ref(webkit_print_operation_new(view_.get())));
}

gboolean PagePrinter::on_view_print(WebKitWebView*, WebKitPrintOperation* operation,
                                    gpointer self) {
    // The page called window.print(): the same dialog as Ctrl+P, instead of
    // WebKit's own, which runs a loop of its own until it is answered.
    static_cast<PagePrinter*>(self)->ask(share_ref(operation));
    return TRUE;
}

void PagePrinter::ask(GObjectPtr<WebKitPrintOperation> operation) {
    if (dialog_) {  // one question at a time: the open dialog answers for the page
        dialog_->present();
        return;
    }
    asking_ = std::move(operation);
    dialog_ = std::make_unique<Gtk::PrintUnixDialog>(parent_, "Print");
    dialog_->set_name("print-dialog");
    dialog_->set_modal(true);
    dialog_->set_embed_page_setup(true);
    // WebKit lays out these choices itself when it prints the page.
    dialog_->set_manual_capabilities(Gtk::PRINT_CAPABILITY_PAGE_SET | Gtk::PRINT_CAPABILITY_COPIES |
                                     Gtk::PRINT_CAPABILITY_COLLATE | Gtk::PRINT_CAPABILITY_REVERSE |
                                     Gtk::PRINT_CAPABILITY_SCALE | Gtk::PRINT_CAPABILITY_NUMBER_UP |
                                     Gtk::PRINT_CAPABILITY_NUMBER_UP_LAYOUT);
    if (settings_) dialog_->set_settings(settings_);
    if (page_setup_) dialog_->set_page_setup(page_setup_);
    dialog_->signal_response().connect(sigc::mem_fun(*this, &PagePrinter::on_dialog_response));
    dialog_->show();
}

void PagePrinter::on_dialog_response(int response) {
    auto operation = std::move(asking_);
    auto printer = dialog_->get_selected_printer();
    if (response == Gtk::RESPONSE_OK && operation && printer) {
        settings_ = dialog_->get_settings();
        settings_->set_printer(printer->get_name());
        page_setup_ = dialog_->get_page_setup();
        webkit_print_operation_set_print_settings(operation.get(), settings_->gobj());
        webkit_print_operation_set_page_setup(operation.get(), page_setup_->gobj());
        auto running = std::make_unique<Running>();
        running->finished = SignalConnection(operation.get(), "finished",
                                             G_CALLBACK(&PagePrinter::on_print_finished), this);
        running->operation = std::move(operation);
        webkit_print_operation_print(running->operation.get());
        running_.push_back(std::move(running));
    }
    dialog_->hide();
    // The dialog goes once its signal has returned.
    Glib::signal_idle().connect_once([dialog = dialog_.release()] { delete dialog; });
}

void PagePrinter::on_print_finished(WebKitPrintOperation* operation, gpointer self) {
    auto* printer = static_cast<PagePrinter*>(self);
    for (auto& running : printer->running_) {
        if (running->operation.get() == operation) running->done = true;
    }
    // The operation is let go once its signal has returned.
    Glib::signal_idle().connect_once(sigc::mem_fun(*printer, &PagePrinter::drop_finished));
}

void PagePrinter::drop_finished() {
    std::erase_if(running_, [](const auto& running) { return running->done; });
}

}  // namespace vantor
