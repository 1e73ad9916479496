// Words from the command line as messages show them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `word` in single quotes, in a form that a POSIX shell with $'...' reads back as the
// same bytes: every byte a terminal would act on, or that is not part of a UTF-8
// character, is written as an escape, so that no argument can move the cursor, set the
// window's title or ring the bell through a message. Printable ASCII and UTF-8
// characters stand as they are; control bytes, DEL, the C1 controls and bytes that are
// not UTF-8 become $'\a', $'\b', $'\t', $'\n', $'\v', $'\f', $'\r' or $'\NNN' (octal);
// an apostrophe becomes \'. Examples: card.png -> 'card.png', it's -> 'it'\''s',
// ESC ] 0 ; x BEL -> $'\033'']0;x'$'\a'.
std::string quoted(std::string_view word);

}  // namespace platform
