// Internal: the toolkit's own texts in the program's language.
#pragma once

namespace platform {

// Loads the toolkit's Japanese translations, whatever the user's locale: the programs
// speak Japanese only, and a menu or button the toolkit adds must not be the odd one out.
// Without the translation files the toolkit's English stays.
void LoadToolkitTranslations();

}  // namespace platform
