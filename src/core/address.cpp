#include "address.h"

#include "text.h"

namespace vantor {

namespace {

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the scheme, without its ":", or 0 when the text has none. "host:8080"
// is a host with a port, as browsers read it, not a scheme called "host".
std::size_t scheme_length(std::string_view text) {
    if (text.empty() || !is_alpha(text[0])) return 0;
    std::size_t i = 1;
    while (i < text.size() && (is_alpha(text[i]) || is_digit(text[i]) || text[i] == '+' ||
                               text[i] == '-' || text[i] == '.'))
        ++i;
    if (i >= text.size() || text[i] != ':') return 0;
    std::size_t k = i + 1;
    while (k < text.size() && is_digit(text[k]))
        ++k;
    const bool port_follows =
        k > i + 1 && (k == text.size() || text[k] == '/' || text[k] == '?' || text[k] == '#');
    return port_follows ? 0 : i;
}

// Lower-cases the host inside an authority ("user:Pw@Host:port"), keeping the user part.
void lower_host_in(std::string& out, std::size_t begin, std::size_t end) {
    const auto authority = std::string_view(out).substr(begin, end - begin);
    const auto at = authority.rfind('@');
    const auto host_begin = at == std::string_view::npos ? begin : begin + at + 1;
    const auto host = lower(std::string_view(out).substr(host_begin, end - host_begin));
    out.replace(host_begin, end - host_begin, host);
}

std::size_t authority_end(std::string_view text, std::size_t from) {
    const auto end = text.find_first_of("/?#", from);
    return end == std::string_view::npos ? text.size() : end;
}

bool has_blank(std::string_view text) {
    return text.find_first_of(" \t\r\n\f\v") != std::string_view::npos;
}

}  // namespace

std::string lower_scheme_and_host(std::string_view address) {
    std::string out(address);
    const auto scheme = scheme_length(out);
    if (scheme == 0) {
        lower_host_in(out, 0, authority_end(out, 0));
        // Lower-casing can turn a letter such as the Kelvin sign into an ASCII
        // one and so give the text a scheme: normalise it as such, or the
        // stored address would change again at the next read.
        return scheme_length(out) > 0 ? lower_scheme_and_host(out) : out;
    }
    out.replace(0, scheme, lower(out.substr(0, scheme)));
    const auto rest = scheme + 1;
    if (std::string_view(out).substr(rest, 2) == "//") {
        lower_host_in(out, rest + 2, authority_end(out, rest + 2));
    }
    return out;
}

Target resolve_address(std::string_view address) {
    // Blanks typed or pasted around an address mean nothing, as in a browser's
    // address bar; the address itself is kept as it was typed.
    const auto first = address.find_first_not_of(" \t");
    address = first == std::string_view::npos
                  ? std::string_view()
                  : address.substr(first, address.find_last_not_of(" \t") - first + 1);
    if (scheme_length(address) > 0) return {Target::Kind::Uri, std::string(address)};
    if (address.empty() || has_blank(address)) return {Target::Kind::Welcome, {}};

    const auto host_end = authority_end(address, 0);
    const auto host =
        lower(address.substr(0, address.find(':') < host_end ? address.find(':') : host_end));
    const bool local = host == "localhost";
    if (!local && address.find('.') == std::string_view::npos) return {Target::Kind::Welcome, {}};

    std::string uri = local ? "http://" : "https://";
    uri += address;
    if (host_end == address.size()) uri += '/';
    return {Target::Kind::Uri, uri};
}

namespace {

// Characters that stand for themselves in the path of an address.
bool path_safe(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) !=
               std::string_view::npos;
}

std::string percent_encode_path(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (path_safe(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

}  // namespace

std::string file_address(std::string_view path) {
    std::string converted(path);
    const auto drive = path.find(":\\");
    if (drive == 1) {
        for (auto& c : converted) {
            if (c == '\\') c = '/';
        }
        return "file:///" + percent_encode_path(converted);
    }
    if (!path.empty() && path.front() != '/') {
        for (auto& c : converted) {
            if (c == ':') c = '/';
        }
    }
    return "file://" + percent_encode_path(converted);
}

}  // namespace vantor
