#pragma once
// Moves a page's values between its members and its controls, and checks ranges on the way back.
// Loading writes every control; saving reads them in order and stops at the first value that
// does not parse or lies outside its range: the user is told with the framework's message, the
// control gets the focus, and Failed() is true. Controls after it keep their members' values.
#include <initializer_list>
#include <string>

#include "app/pages/PageControls.h"

class DataExchange {
public:
    DataExchange(PageControls& controls, bool saveAndValidate) : m_controls(controls), m_bSaveAndValidate(saveAndValidate) {}

    bool Saving() const { return m_bSaveAndValidate; }
    bool Failed() const { return m_failed; }

    void Text(const std::string& id, int& value);
    void Text(const std::string& id, double& value);
    void Text(const std::string& id, std::string& value);
    void Check(const std::string& id, int& value);
    // The position of the checked radio among ids, -1 when none is checked.
    void Radio(std::initializer_list<const char*> ids, int& value);

    // Range checks of the edit exchanged just before; only when saving.
    void MinMax(int value, int min, int max);
    void MinMax(double value, double min, double max);

    // A double as the edits show it: shortest form, up to 15 significant digits.
    static std::string FormatDouble(double value);

private:
    void Fail(const std::string& id, const std::string& message);

    PageControls& m_controls;
    bool m_bSaveAndValidate;
    bool m_failed = false;
    std::string m_lastEdit;
};
