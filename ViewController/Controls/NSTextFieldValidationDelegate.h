#pragma once

class NSTextFieldColor;

// What a screen may add to the validation of its fields. Every operation is optional:
// the defaults do nothing.
class NSTextFieldValidationDelegate {
  public:
    virtual ~NSTextFieldValidationDelegate() = default;

    // The screen's own check, run after the field's rules have passed, on the next turn
    // of the main queue; nothing reads its answer.
    virtual bool externValidationForTextField(NSTextFieldColor& /*field*/) { return true; }
    // The validity of a field that reports it (asExternalError), at once.
    virtual void externErrorForTextField(NSTextFieldColor& /*field*/, bool /*result*/) {}
    // Enter in a single-line field, on the next turn of the main queue.
    virtual void enterPressedTextField(NSTextFieldColor& /*field*/) {}
};
