/*
 * Builds whole HTML documents that stand in for a page that could not be shown. page() wraps a
 * body in a document with a fixed style, using the title both as the window title and as the
 * heading. The two public functions each put their body together from escaped pieces before
 * handing it to page(). The body goes in unescaped, so every piece of outside text must be escaped
 * before it reaches page().
 */
#include "error_page.h"

#include "text.h"

namespace vantor {

namespace {

std::string page(std::string_view title, const std::string& body) {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        "<meta name=\"color-scheme\" content=\"light dark\"><title>";
    // The title is the only text page() escapes itself, here and again for the heading.
    html += html_escape(title);
    html +=
        "</title><style>"
        ":root{color-scheme:light dark}"
        "body{font:15px/1.55 system-ui,Cantarell,'DejaVu Sans',sans-serif;max-width:36em;"
        "margin:12vh auto;padding:0 1.5em}"
        "h1{font-size:1.5em;font-weight:600}"
        "code{font:0.92em ui-monospace,'DejaVu Sans Mono',monospace;word-break:break-all}"
        "a.button{display:inline-block;margin-top:1em;padding:0.4em 1.2em;border-radius:6px;"
        "background:#1a4fb8;color:#fff;text-decoration:none}"
        "</style></head><body><h1>";
    html += html_escape(title);
    html += "</h1>";
    html += body;
    html += "</body></html>";
    return html;
}

}  // namespace

std::string certificate_error_page(std::string_view address, std::string_view host,
                                   const std::vector<std::string>& reasons) {
    std::string body = "<p>The certificate of <strong>" + html_escape(host) +
                       "</strong> cannot be trusted, so the page was not loaded. Someone may "
                       "be pretending to be this site.</p>";
    // With no reasons, no empty list is written.
    if (!reasons.empty()) {
        body += "<ul>";
        for (const auto& reason : reasons)
            body += "<li>" + html_escape(reason) + "</li>";
        body += "</ul>";
    }
    // The address is shown as code so that a long one can break anywhere instead of widening the
    // page.
    body += "<p>Address: <code>" + html_escape(address) +
            "</code></p><p>If this is your own server, give it a certificate that this "
            "computer trusts.</p>";
    return page("Certificate not trusted", body);
}

std::string crash_error_page(std::string_view address) {
    std::string body =
        "<p>The page stopped working twice within a minute, so it was not loaded again "
        "by itself.</p><p>Address: <code>" +
        html_escape(address) + "</code></p>";
    // Only an address that loads a page becomes the link; a script address does not.
    const auto scheme = lower(address.substr(0, address.find(':')));
    // If the address has no colon, find gives npos, so the whole address is compared as the
    // scheme. "example.org" therefore gets no button, and neither does any scheme other than these
    // three.
    if (scheme == "http" || scheme == "https" || scheme == "file") {
        body += "<a class=\"button\" href=\"" + html_escape(address) + "\">Load the page again</a>";
    }
    return page("This page stopped working", body);
}

}  // namespace vantor
