// C library locales whose numbers are written with another decimal point than ".", for tests of number texts that
// must not follow the locale a host sets. One thread makes one; the thread that uses it sets it for itself only.
#pragma once

#include <locale.h>

#include <string>

namespace zel {

class DecimalPointLocale {
 public:
  // A locale that defines only its numbers, with `point` (UTF-8: "," as in de_DE, "\u066B" as in ps_AF) as the
  // decimal point, made with localedef (which every Debian system has) in a temporary folder: no locale package
  // needed.
  explicit DecimalPointLocale(const std::string& point);
  ~DecimalPointLocale();
  DecimalPointLocale(const DecimalPointLocale&) = delete;
  DecimalPointLocale& operator=(const DecimalPointLocale&) = delete;

  // Whether the locale is there and writes 25.5 with its point; else why not.
  bool ready() const { return why_not_.empty(); }
  const std::string& why_not() const { return why_not_; }
  locale_t get() const { return locale_; }

  // Sets a locale for the calling thread until the guard goes.
  class Use {
   public:
    explicit Use(locale_t locale) : previous_(uselocale(locale)) {}
    ~Use() { uselocale(previous_); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    locale_t previous_;
  };

 private:
  locale_t locale_ = nullptr;
  std::string why_not_;
};

}  // namespace zel
