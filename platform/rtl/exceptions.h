#pragma once
// One exception hierarchy for the whole program. Messages are UTF-8 and are shown to the user as
// they stand, so classes carry the text the user should read, not a code.
#include <stdexcept>
#include <string>

namespace rtl {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

#define ZELTO_EXCEPTION_CLASS(Name, Base)                            \
    class Name : public Base {                                       \
    public:                                                          \
        explicit Name(const std::string& message) : Base(message) {} \
    }

// A text, number or date that cannot be converted (including impossible dates).
ZELTO_EXCEPTION_CLASS(EConvertError, Exception);
// An index or count outside a list's range.
ZELTO_EXCEPTION_CLASS(EListError, Exception);
// A file that cannot be opened, read or written.
ZELTO_EXCEPTION_CLASS(EInOutError, Exception);
// An operation the object's state does not allow.
ZELTO_EXCEPTION_CLASS(EInvalidOperation, Exception);
// An argument outside what the routine accepts.
ZELTO_EXCEPTION_CLASS(EArgumentError, Exception);
// Arithmetic in the model that gives no usable number (invalid operation, division by zero,
// overflow), or model state that cannot be simulated.
ZELTO_EXCEPTION_CLASS(EModelError, Exception);
// An index of one of the model's fixed arrays outside its declared range.
ZELTO_EXCEPTION_CLASS(ERangeError, Exception);

}  // namespace rtl
