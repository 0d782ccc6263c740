/*
 * Formats an errno value in a C locale created once on first use, or as "error 5" when that locale
 * cannot be created.
 */
#include "pdf/system_error.h"

#include <locale.h>
#include <string.h>

namespace pdf {

std::string system_error_text(int err) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c_locale == static_cast<locale_t>(0)) return "error " + std::to_string(err);
    return strerror_l(err, c_locale);
}

}  // namespace pdf
