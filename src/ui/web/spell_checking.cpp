#include "web/spell_checking.h"

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "spelling_languages.h"

namespace vantor {

void follow_spelling_languages(WebKitWebContext* context) {
    std::vector<std::string> names;
    for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name)
        names.emplace_back(*name);
    const auto languages = spelling_languages(names);
    // Given no language at all, WebKit would check in whatever dictionary it
    // finds first: a user of the C locale gets no checking instead.
    if (languages.empty()) return;
    std::vector<const gchar*> list;
    for (const auto& language : languages)
        list.push_back(language.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(context, list.data());
    // WebKit keeps the languages it found a dictionary for; where none of the
    // user's has one, nothing is marked.
    const gchar* const* loaded = webkit_web_context_get_spell_checking_languages(context);
    const bool any = loaded != nullptr && loaded[0] != nullptr;
    webkit_web_context_set_spell_checking_enabled(context, any);
}

}  // namespace vantor
