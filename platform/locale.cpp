#include "platform/locale.h"

#include <langinfo.h>
#include <locale.h>

namespace platform {

// The environment's LC_NUMERIC is loaded as a locale object of its own (LC_ALL, LC_NUMERIC and
// LANG take precedence as the C library orders them) and asked directly: setlocale would change
// the locale of the whole process just to ask it.
std::string userDecimalSeparator() {
  locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return ".";
  const char* radix = ::nl_langinfo_l(RADIXCHAR, loc);
  std::string separator = (radix && *radix) ? radix : ".";
  ::freelocale(loc);
  return separator;
}

}  // namespace platform
