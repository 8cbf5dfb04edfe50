// Guards what the program decides about a site's icons over arbitrary bytes:
// as a picture file, and as the icons a page names (one a line: address,
// sizes and type apart by tabs). Checks: no crash and no undefined behaviour;
// every picture an ICO file lists lies inside it and is at most 256 pixels a
// side; the picture chosen is one of them; cut out alone it is an ICO file of
// exactly that picture; of the icons named, at most four addresses are
// fetched, none twice, each a web address or an image's data: address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "icon_choice.h"

namespace {

// An address of the web, or an image's data: address, in any letter case.
bool fetchable(const std::string& address) {
    std::string start = address.substr(0, 11);
    for (auto& c : start)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return start.starts_with("http://") || start.starts_with("https://") ||
           start.starts_with("data:image/");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static_cast<void>(picture_kind(bytes));

    const auto entries = ico_entries(bytes);
    for (const auto& entry : entries) {
        VANTOR_CHECK(entry.offset <= size && entry.size <= size - entry.offset && entry.size > 0);
        VANTOR_CHECK(entry.width >= 1 && entry.width <= 256);
        VANTOR_CHECK(entry.height >= 1 && entry.height <= 256);
    }
    const auto best = best_ico_entry(entries, 64);
    VANTOR_CHECK(best.has_value() == !entries.empty());
    if (best) {
        VANTOR_CHECK(*best < entries.size());
        const auto& entry = entries[*best];
        const auto alone = single_picture_ico(bytes, entry);
        const auto again = ico_entries(alone);
        VANTOR_CHECK(again.size() == 1);
        VANTOR_CHECK(again[0].width == entry.width && again[0].height == entry.height);
        VANTOR_CHECK(alone.substr(again[0].offset, again[0].size) ==
                     bytes.substr(entry.offset, entry.size));
    }

    std::vector<IconLink> links;
    std::size_t start = 0;
    while (start <= size && links.size() < 64) {
        auto end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = size;
        const auto line = bytes.substr(start, end - start);
        const auto tab = line.find('\t');
        const auto tab2 = tab == std::string_view::npos ? tab : line.find('\t', tab + 1);
        IconLink link;
        link.href = std::string(line.substr(0, tab));
        if (tab != std::string_view::npos)
            link.sizes = std::string(line.substr(
                tab + 1, tab2 == std::string_view::npos ? std::string_view::npos : tab2 - tab - 1));
        if (tab2 != std::string_view::npos) link.type = std::string(line.substr(tab2 + 1));
        links.push_back(std::move(link));
        start = end + 1;
    }
    const auto candidates = icon_candidates(links, "https://app.example/page", 256);
    VANTOR_CHECK(candidates.size() <= kMostIconCandidates);
    bool site_own = false;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        site_own = site_own || candidates[i] == "https://app.example/favicon.ico";
        VANTOR_CHECK(fetchable(candidates[i]));
        for (std::size_t j = 0; j < i; ++j)
            VANTOR_CHECK(candidates[i] != candidates[j]);
    }
    VANTOR_CHECK(site_own);
    return 0;
}
