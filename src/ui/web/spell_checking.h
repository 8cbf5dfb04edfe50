// Spell checking in the page's text fields, in the user's languages as the
// locale settings name them. Only languages with an installed dictionary are
// checked; with none, spell checking stays off and says nothing.
#pragma once

#include "web/engine_types.h"

namespace vantor {

void follow_spelling_languages(WebKitWebContext* context);

}  // namespace vantor
