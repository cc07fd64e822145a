/*
 * Scans the text once, tracking bracket depth and whether it is inside a string, and stops at the
 * first bracket past the limit.
 */
#include "tarvelo_text_rules/src/json_nesting.h"

namespace tarvelo::text_rules {

bool jsonNestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // In `"\\"` the first backslash escapes the second, so the quote after them closes the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // With limit 2, `[[` passes and a third `[` fails.
            if (++depth > limit)
                return false;
            break;
        case ']':
        case '}':
            // A stray closer is the parser's to refuse; it must not buy depth for later.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace tarvelo::text_rules
