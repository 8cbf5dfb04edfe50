// The main window: a web view that fills it, titled with the address. It comes
// back at the stored place and size and records every resize.
#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <string_view>

#include "browser/document_window.h"
#include "browser/menu_bar.h"
#include "browser/web_view.h"

namespace vantor {

class App;

class MainWindow : public DocumentWindow {
  public:
    MainWindow(App& app, WebContext& context);
    ~MainWindow() override;

    WebView& URL() { return *url_; }
    MenuBar1& menu_bar() { return *menu_bar_; }

    // The window's first opening, while it is still hidden: the web view
    // starts loading the address, then the stored geometry is applied.
    void open();

  protected:
    bool on_configure_event(GdkEventConfigure* event) override;

  private:
    void URL_Open();
    void Event_Open();
    void Event_Resized();
    bool handles(std::string_view name) const;
    void command(const std::string& name);

    App& app_;
    Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
    Glib::RefPtr<Gtk::AccelGroup> accels_ = Gtk::AccelGroup::create();
    std::unique_ptr<WebView> url_;
    std::unique_ptr<MenuBar1> menu_bar_;
    sigc::connection focus_changed_;
    int last_width_ = 0;
    int last_height_ = 0;
};

}  // namespace vantor
