// Find in page through the real find bar, typed into as a user would: the
// matches counted as the user types, Enter and Shift+Enter (and F3) moving
// through them with wrap-around, "Not found" without a dialog, a screen
// reader's view of the result, and Escape giving the page its focus back.
// Printing: Ctrl+P's dialog prints the page to a PDF file.
#include <glibmm/convert.h>
#include <gtkmm/label.h>
#include <gtkmm/printunixdialog.h>
#include <gtkmm/searchentry.h>

#include "page_helpers.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

// The id of the element the page's selection (the current match) is in.
std::string selected(WebKitWebView* view) {
    return run_script(view,
                      "const s = getSelection();"
                      "return s.rangeCount ? s.anchorNode.parentElement.id : 'none';");
}

TEST(FindInPage, CountsMovesThroughMatchesAndSaysNotFound) {
    TempDir dir;
    WebServer server;
    server.serve("/", R"html(<!doctype html><title>fruit</title>
        <p><span id="first">Apple</span> pie, <span id="second">apple</span> juice,
        <span id="third">APPLE</span> tree and one banana.)html");
    store_address(dir, server.url("/"));
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = wait_for_page({.title = "fruit"});
        ASSERT_NE(window, nullptr);
        WebKitWebView* view = window->view().get();
        auto& bar = window->page_controls().find_bar();
        auto* entry = find_widget<Gtk::SearchEntry>(bar, "find-entry");
        auto* result = find_widget<Gtk::Label>(bar, "find-result");
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(result, nullptr);

        press("ctrl+f");
        ASSERT_TRUE(wait_until([&] { return bar.is_open() && entry->has_focus(); }));
        xdo("type apple");
        ASSERT_TRUE(wait_until([&] { return entry->get_text() == "apple"; }))
            << "typed into the find bar: " << entry->get_text();

        struct Step {
            const char* keys;
            const char* match;  // the element of the current match
        };
        ASSERT_TRUE(wait_until([&] { return result->get_text() == "3 matches"; }));
        const Step steps[] = {
            {"", "first"},         {"Return", "second"},      {"Return", "third"},
            {"Return", "first"},   {"shift+Return", "third"}, {"F3", "first"},
            {"shift+F3", "third"},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.keys);
            if (*step.keys != '\0') press(step.keys);
            EXPECT_TRUE(wait_until([&] { return selected(view) == step.match; })) << selected(view);
        }
        EXPECT_EQ(result->get_text(), "3 matches") << "moving keeps the count";

        // A screen reader reads the count as the entry's description.
        AtkObject* field = entry->get_accessible()->gobj();
        EXPECT_STREQ(atk_object_get_name(field), "Find in page");
        EXPECT_STREQ(atk_object_get_description(field), "3 matches");
        AtkRelationSet* relations = atk_object_ref_relation_set(field);
        AtkRelation* described =
            atk_relation_set_get_relation_by_type(relations, ATK_RELATION_DESCRIBED_BY);
        ASSERT_NE(described, nullptr);
        GPtrArray* targets = atk_relation_get_target(described);
        ASSERT_EQ(targets->len, 1u);
        EXPECT_EQ(g_ptr_array_index(targets, 0), result->get_accessible()->gobj());
        g_object_unref(relations);

        press("ctrl+a");
        xdo("type banana");
        EXPECT_TRUE(wait_until([&] { return result->get_text() == "1 match"; }));
        press("ctrl+a");
        xdo("type cherry");
        EXPECT_TRUE(wait_until([&] { return result->get_text() == "Not found"; }));
        EXPECT_STREQ(atk_object_get_description(field), "Not found");
        EXPECT_TRUE(entry->get_style_context()->has_class("error"));
        EXPECT_EQ(shown_windows().size(), 1u) << "no dialog says it";

        press("Escape");
        EXPECT_TRUE(wait_until([&] { return !bar.is_open(); }));
        EXPECT_TRUE(wait_until([&] { return window->view().widget().has_focus(); }))
            << "the page has the keys again";
    });
}

// Ctrl+P opens the desktop's print dialog (the window keeps painting: the
// dialog runs no loop of its own); printing to a file writes the page as a PDF.
TEST(Printing, CtrlPPrintsThePageToAPdfFile) {
    TempDir dir;
    WebServer server;
    server.serve("/", "<!doctype html><title>printed</title><h1>Printed page</h1>");
    store_address(dir, server.url("/"));
    auto app = App::create(test_platform(dir, "Portal"));
    const std::string pdf = dir.file("page.pdf");
    run_app(app, [&] {
        auto* window = wait_for_page({.title = "printed"});
        ASSERT_NE(window, nullptr);
        press("ctrl+p");
        auto* dialog = dynamic_cast<Gtk::PrintUnixDialog*>(wait_for_window("print-dialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->get_modal());
        EXPECT_EQ(dialog->get_transient_for(), window);

        // The user picks "Print to File" and names the file.
        auto settings = Gtk::PrintSettings::create();
        settings->set_printer("Print to File");
        settings->set(GTK_PRINT_SETTINGS_OUTPUT_URI, Glib::filename_to_uri(pdf));
        settings->set(GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        dialog->set_settings(settings);
        ASSERT_TRUE(wait_until([&] {
            auto printer = dialog->get_selected_printer();
            return printer && printer->get_name() == "Print to File";
        }));
        dialog->response(Gtk::RESPONSE_OK);

        EXPECT_TRUE(wait_until([] { return find_window("print-dialog") == nullptr; }));
        EXPECT_TRUE(wait_until([&] {
            return window->page_controls().printer().prints_running() == 0 &&
                   read_file(pdf).rfind("%PDF", 0) == 0;
        })) << "no PDF at "
            << pdf;
    });
    EXPECT_GT(read_file(pdf).size(), 500u);
}

// The page's own window.print() opens the same dialog, which does not hold
// up the page's script either.
TEST(Printing, APagesPrintCallOpensTheSameDialog) {
    TempDir dir;
    WebServer server;
    server.serve("/", "<!doctype html><title>printed</title><h1>Printed page</h1>");
    store_address(dir, server.url("/"));
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = wait_for_page({.title = "printed"});
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(run_script(window->view().get(), "window.print(); return 'went on';"), "went on");
        auto* dialog = wait_for_window("print-dialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->get_transient_for(), window);
        ASSERT_TRUE(wait_until([&] { return dialog->is_active(); }));
        press("Escape");
        EXPECT_TRUE(wait_until([] { return find_window("print-dialog") == nullptr; }));
        EXPECT_EQ(window->page_controls().printer().prints_running(), 0u);
    });
}

}  // namespace
}  // namespace vantor::test
