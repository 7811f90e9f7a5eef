#pragma once
// The pseudo field's filter: a pseudo never carries the protocol's separator "-" or its marker "%".
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/runtime/component.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

namespace leaderboard {

// The pseudo filter: at most 16 characters (code points, so a cut never splits one), then cut just before
// the first character found in blocked.
std::string filterPseudo(std::string_view text, std::string_view blocked);
// Code points of a UTF-8 text.
size_t characterCount(std::string_view text);

} // namespace leaderboard

// Keeps the pseudo field's text a valid pseudo while it is typed.
class inputFieldName : public ComponentOf<inputFieldName> {
  public:
    InputField* Name = nullptr;   // the pseudo field it filters
    std::string BlockWord = "-%"; // characters a pseudo may not contain

    void ValueChange(); // filters the text, on every change of the field
    void references(References& r) override { r(TESSARO_REF(Name)); }
};

} // namespace tessaro
