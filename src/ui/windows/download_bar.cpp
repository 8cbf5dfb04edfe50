/*
 * Keeps one row per running download under a separator, rebuilt from Downloads::running() each
 * time the downloads signal a change. Rows live in a map keyed by id. On each update, rows of
 * downloads still running move into a new map, new ids get new rows, and the widgets of rows left
 * behind in the old map are removed before the maps are swapped. Each row holds text from
 * describe, a progress bar that fills or pulses, and a cancel button that passes the row's id to
 * Downloads::cancel.
 */
#include "windows/download_bar.h"

#include <glib.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/separator.h>
#include <gtkmm/stylecontext.h>

#include <cmath>

namespace vantor {

namespace {

// Rows are styled by the names set on them, so rows in every window share this one sheet.
constexpr const char* kStyle = R"css(
#download-row { padding: 1px 6px; }
#download-row progressbar trough, #download-row progressbar progress { min-height: 4px; }
#download-row button { padding: 0 4px; min-height: 0; min-width: 0; }
)css";

// Used as both the width and the maximum width, so rows line up whatever the name's length; longer
// names are cut in the middle.
constexpr int kNameWidthChars = 40;

// g_format_size returns a newly allocated string, which is copied and then freed. For example,
// 1500 bytes gives "1.5 kB".
std::string size_text(std::uint64_t bytes) {
    gchar* size = g_format_size(bytes);
    std::string text = size;
    g_free(size);
    return text;
}

// "report.pdf — 42 %"; the bytes so far while the size is unknown, and with
// the size when it is more than the disk had free.
std::string describe(const Downloads::Progress& progress) {
    // This case is checked first, so a known fraction is not shown when the size is more than the
    // disk has free.
    if (progress.beyond_free_space) {
        return progress.file_name + " — " + size_text(progress.received) + " of " +
               size_text(progress.total) + ", more than the disk has free";
    }
    if (progress.fraction >= 0) {
        // floor keeps a fraction of 0.999 at "99 %", so "100 %" shows only at 1. A negative
        // fraction means the size is unknown and falls through to the byte count.
        const int percent = static_cast<int>(std::floor(progress.fraction * 100));
        return progress.file_name + " — " + std::to_string(percent) + " %";
    }
    return progress.file_name + " — " + size_text(progress.received);
}

}  // namespace

struct DownloadBar::Row {
    Gtk::Box box{Gtk::ORIENTATION_HORIZONTAL, 8};
    Gtk::Label label;
    Gtk::ProgressBar bar;
    Gtk::Button cancel_button;
};

DownloadBar::DownloadBar(Downloads& downloads)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), downloads_(downloads) {
    set_name("download-bar");
    set_no_show_all(true);
    // A function-local static runs its initializer only for the first DownloadBar built, so the
    // provider is added to the screen once and not once per window.
    static const bool styled = [this] {
        auto css = Gtk::CssProvider::create();
        css->load_from_data(kStyle);
        Gtk::StyleContext::add_provider_for_screen(get_screen(), css,
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    // Only there to use the variable.
    static_cast<void>(styled);
    // A line between the page and the rows.
    pack_start(separator_, Gtk::PACK_SHRINK);
    separator_.show();
    // The connection is kept so the destructor can cut it, and downloads never calls update on a
    // bar that is gone.
    changed_ = downloads_.signal_changed().connect(sigc::mem_fun(*this, &DownloadBar::update));
    update();
}

DownloadBar::~DownloadBar() {
    changed_.disconnect();
}

void DownloadBar::update() {
    const auto running = downloads_.running();
    std::map<Downloads::Id, std::unique_ptr<Row>> rows;
    for (const auto& progress : running) {
        auto found = rows_.find(progress.id);
        std::unique_ptr<Row> row;
        if (found != rows_.end()) {
            // Moving out leaves a null pointer in the old map, which the removal loop skips.
            row = std::move(found->second);
        } else {
            row = std::make_unique<Row>();
            row->box.set_name("download-row");
            row->label.set_name("download-label");
            row->label.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
            row->label.set_width_chars(kNameWidthChars);
            row->label.set_max_width_chars(kNameWidthChars);
            row->label.set_xalign(0);
            row->bar.set_name("download-progress");
            row->bar.set_valign(Gtk::ALIGN_CENTER);
            row->bar.set_hexpand(true);
            row->cancel_button.set_name("download-cancel");
            row->cancel_button.set_image_from_icon_name("window-close-symbolic",
                                                        Gtk::ICON_SIZE_MENU);
            row->cancel_button.set_relief(Gtk::RELIEF_NONE);
            row->cancel_button.set_tooltip_text("Cancel download");
            row->cancel_button.get_accessible()->set_name("Cancel download");
            row->cancel_button.signal_clicked().connect(
                [this, id = progress.id] { downloads_.cancel(id); });
            row->box.pack_start(row->label, Gtk::PACK_SHRINK);
            row->box.pack_start(row->bar, Gtk::PACK_EXPAND_WIDGET);
            row->box.pack_start(row->cancel_button, Gtk::PACK_SHRINK);
            pack_start(row->box, Gtk::PACK_SHRINK);
            row->box.show_all();
        }
        row->label.set_text(describe(progress));
        // The bar pulses when the size is unknown or too big for the disk. Each update steps the
        // pulse once.
        if (progress.fraction >= 0 && !progress.beyond_free_space) {
            row->bar.set_fraction(progress.fraction);
        } else {
            row->bar.pulse();
        }
        rows.emplace(progress.id, std::move(row));
    }
    // Rows of downloads that ended go with the old map.
    for (auto& [id, row] : rows_) {
        // Null entries are rows already moved to the new map; only ended downloads are removed.
        if (row) remove(row->box);
    }
    rows_ = std::move(rows);
    // Because show-all is off, only this decides whether the bar is seen.
    if (rows_.empty()) {
        hide();
    } else {
        show();
    }
}

}  // namespace vantor
