#pragma once

// The capital numerals written on money documents ("零" .. "玖"), shared by
// the invoice form's amount boxes and a cheque's amount in capitals.

#include <QString>

#include <array>

namespace quelt {

/// The numeral of each digit 0 .. 9.
const std::array<QString, 10> &capitalNumerals();

} // namespace quelt
