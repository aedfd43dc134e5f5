#pragma once
// Values between the server's encoding and the components' automation values, and the DA quality
// a status code stands for.

#include "automation/variant.h"
#include "opc/ua/statuscodes.h"
#include "opc/ua/types.h"

namespace opc {

// Scalars of the built-in number, boolean and text types; anything else (arrays, structures)
// arrives as its text.
automation::Variant fromUa(const ua::Variant& value);
// The component's value as the node's type (the server refuses a Float for a Double); a node
// whose type is not yet known takes a Double for numbers and a String for text. False when the
// value does not convert.
bool toUa(const automation::Variant& value, ua::BuiltinType type, ua::Variant& out);
// The status code a DA quality stands for: Good 192, Uncertain 64, Bad 0 by the two top bits.
ua::StatusCode statusFromQuality(std::uint16_t quality);

}  // namespace opc
