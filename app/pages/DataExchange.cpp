/*
 * Implements the exchange in both directions: each call either writes a member to its control or
 * parses the control back into the member. The first failure shows a message, focuses the control
 * and sets m_failed, after which the remaining calls return at once. MinMax relies on the id left
 * by the numeric Text call before it.
 */
#include "app/pages/DataExchange.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "platform/profile/Profile.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr const char* kNotAnInteger = "整数を入力してください。";
constexpr const char* kNotANumber = "数値を入力してください。";
constexpr const char* kIntegerRange = "%s から %s までの整数を入力してください。";
constexpr const char* kNumberRange = "%s から %s までの数値を入力してください。";

bool OnlySpaces(const char* p)
{
    // Only trailing blanks and tabs are tolerated after a number: "12 " parses, "12a" does not.
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == '\0';
}

bool ParseInt(const std::string& text, int& out)
{
    const char* s = text.c_str();
    char* end = nullptr;
    // strtol reports overflow through errno but never clears it, so an old ERANGE would refuse a
    // good number.
    errno = 0;
    long v = std::strtol(s, &end, 10);
    // An empty text stops at its own start and is refused. The INT32 comparison matters where long
    // is 64 bits wide and 3000000000 converts without ERANGE.
    if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX || !OnlySpaces(end))
        return false;
    out = static_cast<int>(v);
    return true;
}

// Typed numbers use a point whatever LC_NUMERIC says, as the stored doubles do.
bool ParseDouble(const std::string& text, double& out)
{
    // The locale is created once, on the first call, and kept for the life of the program.
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    const char* s = text.c_str();
    char* end = nullptr;
    double v = strtod_l(s, &end, c);
    // strtod also accepts "inf" and "nan", and returns infinity on overflow; the finite test
    // refuses them all.
    if (end == s || !OnlySpaces(end) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

std::string RangeText(const char* format, const std::string& min, const std::string& max)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, min.c_str(), max.c_str());
    return buffer;
}

} // namespace

std::string DataExchange::FormatDouble(double value)
{
    return platform::Profile::FormatDouble("%.15g", value);
}

void DataExchange::Fail(const std::string& id, const std::string& message)
{
    // Set before the message appears, so the exchange already counts as failed while the user
    // reads it.
    m_failed = true;
    platform::ShowMessage(message, std::string(), platform::MB_OK | platform::MB_ICONWARNING);
    m_controls.Focus(id);
}

void DataExchange::Text(const std::string& id, int& value)
{
    if (m_failed)
        return;
    m_lastEdit = id;
    if (!m_bSaveAndValidate) {
        m_controls.SetText(id, std::to_string(value));
        return;
    }
    // Parsing into a local keeps the member's old value when the text is not a number. A range
    // error is different: MinMax runs after the member has taken the value.
    int v = 0;
    if (!ParseInt(m_controls.GetText(id), v))
        return Fail(id, kNotAnInteger);
    value = v;
}

void DataExchange::Text(const std::string& id, double& value)
{
    if (m_failed)
        return;
    m_lastEdit = id;
    if (!m_bSaveAndValidate) {
        m_controls.SetText(id, FormatDouble(value));
        return;
    }
    double v = 0.0;
    if (!ParseDouble(m_controls.GetText(id), v))
        return Fail(id, kNotANumber);
    value = v;
}

void DataExchange::Text(const std::string& id, std::string& value)
{
    if (m_failed)
        return;
    if (m_bSaveAndValidate)
        value = m_controls.GetText(id);
    else
        m_controls.SetText(id, value);
}

void DataExchange::Check(const std::string& id, int& value)
{
    if (m_failed)
        return;
    if (m_bSaveAndValidate)
        value = m_controls.GetCheck(id);
    else
        m_controls.SetCheck(id, value == 1);
}

void DataExchange::Radio(std::initializer_list<const char*> ids, int& value)
{
    if (m_failed)
        return;
    int i = 0;
    if (m_bSaveAndValidate) {
        // With none checked the loop finds nothing and this -1 remains.
        value = -1;
        for (const char* id : ids) {
            if (m_controls.GetCheck(id)) {
                value = i;
                break;
            }
            ++i;
        }
        return;
    }
    // A value outside the list, such as -1, matches no position and so clears every radio.
    for (const char* id : ids)
        m_controls.SetCheck(id, i++ == value);
}

void DataExchange::MinMax(int value, int min, int max)
{
    if (m_failed || !m_bSaveAndValidate)
        return;
    if (value < min || value > max)
        Fail(m_lastEdit, RangeText(kIntegerRange, std::to_string(min), std::to_string(max)));
}

void DataExchange::MinMax(double value, double min, double max)
{
    if (m_failed || !m_bSaveAndValidate)
        return;
    if (value < min || value > max)
        Fail(m_lastEdit, RangeText(kNumberRange, FormatDouble(min), FormatDouble(max)));
}
