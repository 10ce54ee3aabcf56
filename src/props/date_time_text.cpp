/*
 * Converts between SYSTEMTIME and text. Reading goes backwards: TakeTimeOfDay cuts the time off
 * the end of the view, and ReadDate gets what is left. The small Take helpers shorten the view
 * they are given, so the view itself is the parser's position and the order of calls matters.
 * Errors are not reported; a part that cannot be read stays 0.
 */
#include "props/date_time_text.h"

#include <array>
#include <optional>

#include "base/format.h"
#include "base/numbers.h"
#include "base/text.h"

namespace kx::XMLParse {
namespace {

constexpr int kMinute = 60;
constexpr int kHour = 60 * kMinute;
constexpr int kDay = 24 * kHour;

// The seconds in the unit whose letter ends the text; 0 when none does.
int UnitAtEnd(std::wstring_view _text) {
    constexpr std::array kSeconds{1, kMinute, kHour};
    // The position modulo 3 folds both letter cases onto one table: 'H' is found at 5, and 5 % 3 =
    // 2 selects kHour. The test for empty comes first because back() needs a character.
    const size_t letter = _text.empty() ? _text.npos : std::wstring_view(L"smhSMH").find(_text.back());
    return letter == _text.npos ? 0 : kSeconds[letter % kSeconds.size()];
}

bool TakeLast(std::wstring_view& _text, wchar_t _character) {
    const bool found = _text.ends_with(_character);
    _text.remove_suffix(found ? 1 : 0);
    return found;
}

std::wstring_view TakeLastDigits(std::wstring_view& _text) {
    // When all characters are digits the search gives npos, and npos + 1 wraps to 0, which takes
    // the whole text.
    const std::wstring_view digits = _text.substr(_text.find_last_not_of(L"0123456789") + 1);
    _text.remove_suffix(digits.size());
    return digits;
}

// Whole days are dropped on the way, so no number of digits overflows.
double GroupValue(std::wstring_view _digits) {
    int value = 0;
    // The value stays below 86400, so the next step reaches at most 863999. The result also holds
    // for the larger units, since 86400 minutes or hours are whole days too.
    for (const wchar_t digit : _digits) value = (value * 10 + (digit - L'0')) % kDay;
    return value;
}

double FractionValue(std::wstring_view _digits) {
    double value = 0.0;
    for (; !_digits.empty(); _digits.remove_suffix(1)) {
        // Works from the last digit to the first: "25" gives 5 / 10 = 0.5, then (0.5 + 2) / 10 =
        // 0.25.
        value = (value + (_digits.back() - L'0')) / 10.0;
    }
    return value;
}

// Cuts the time off the end of the text, group by group from the seconds up, and gives it in seconds.
double TakeTimeOfDay(std::wstring_view& _text) {
    double seconds = 0.0;
    bool unitsKnown = false;
    for (int unit = 1; unit <= kHour; unit *= kMinute) {
        // A letter may skip units upwards but never go back down. In "1h30m" the 'm' lifts the
        // unit from 1 to 60 and adds 1800, then the 'h' adds 3600.
        if (const int named = UnitAtEnd(_text); named >= unit) {
            unit = named;
            unitsKnown = true;
            _text.remove_suffix(1);
        }
        std::wstring_view digits = TakeLastDigits(_text);
        if (TakeLast(_text, L'.')) {
            // The digits just taken turn out to be the fraction, so the whole part is read next. A
            // fraction also settles the units: "1.5" is one and a half seconds.
            seconds += FractionValue(digits) * unit;
            digits = TakeLastDigits(_text);
            unitsKnown = true;
        }
        seconds += GroupValue(digits) * unit;
        unitsKnown = unitsKnown || unit == kHour;
        if (!TakeLast(_text, L':') && UnitAtEnd(_text) == 0) break;
    }
    // "12:34" is hours and minutes, as on a clock.
    return unitsKnown ? seconds : seconds * kMinute;
}

std::optional<std::array<WORD, 3>> ReadThreeNumbers(std::wstring_view _text, wchar_t _separator) {
    std::array<WORD, 3> numbers{};
    for (size_t i = 0; i < numbers.size(); ++i) {
        const auto [number, rest] = ParseInt64(_text);
        const bool isLast = i + 1 == numbers.size();
        // An unshortened rest means that no number was read. What follows the third number is not
        // examined, so the blank before the time does no harm.
        if (rest.size() == _text.size() || (!isLast && !rest.starts_with(_separator))) return std::nullopt;
        numbers[i] = static_cast<WORD>(number);
        _text = rest.substr(isLast ? 0 : 1);
    }
    return numbers;
}

void ReadDate(std::wstring_view _text, SYSTEMTIME& _time) {
    for (const wchar_t separator : {L'-', L'/', L'.'}) {
        if (const auto numbers = ReadThreeNumbers(_text, separator)) {
            const bool yearFirst = separator == L'-';
            _time.wYear = yearFirst ? numbers->front() : numbers->back();
            _time.wMonth = (*numbers)[1];
            _time.wDay = yearFirst ? numbers->back() : numbers->front();
        }
    }
}

}  // namespace

std::wstring DateTimeToText(const SYSTEMTIME& _time) {
    // Year 0 stands for no date, which is also what DateTimeFromText leaves when it reads none.
    std::wstring text = _time.wYear != 0 ? Format(L"%04d-%02d-%02d ", _time.wYear, _time.wMonth, _time.wDay) : L"";
    text += Format(L"%02d:%02d:%02d", _time.wHour, _time.wMinute, _time.wSecond);
    return _time.wMilliseconds != 0 ? text + Format(L".%03d", _time.wMilliseconds) : text;
}

SYSTEMTIME DateTimeFromText(std::wstring_view _text) {
    // Rounding before the split lets a carry run through: 59.9996 seconds become 60000 ms and thus
    // 00:01:00, not 59 seconds and 1000 ms.
    const int64_t milliseconds = RoundToInt64(TakeTimeOfDay(_text) * 1000.0);
    // "25:00:00" wraps to 01:00:00 and the date does not move.
    const int64_t seconds = milliseconds / 1000 % kDay;
    SYSTEMTIME time{};
    time.wHour = static_cast<WORD>(seconds / kHour);
    time.wMinute = static_cast<WORD>(seconds % kHour / kMinute);
    time.wSecond = static_cast<WORD>(seconds % kMinute);
    time.wMilliseconds = static_cast<WORD>(milliseconds % 1000);
    if (!_text.empty() && kBlanks.find(_text.back()) != _text.npos) ReadDate(_text, time);
    return time;
}

}  // namespace kx::XMLParse
