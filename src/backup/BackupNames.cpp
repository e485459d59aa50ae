/*
 * Builds registry backup file names, reads the date and time back out of them, and writes dates
 * and times with the Windows-style pictures stored in the user's registry. backupFileName writes
 * each field without padding. readBackupName reads the fields back, checks each against calendar
 * ranges and stops at the first bad piece. formatDate and formatTime both go through
 * formatPicture, which splits a picture into runs of one letter and quoted text and passes each
 * run to a per-letter callback. regionalFormats fills a RegionalFormats from HKCU and keeps the
 * struct's defaults wherever a value comes back empty.
 */
#include "backup/BackupNames.h"

#include <array>
#include <charconv>
#include <chrono>
#include <vector>

#include "platform/Registry.h"
#include "platform/TextOps.h"

namespace kestrane::backup {

namespace {

// A whole piece as a number, as the text-to-number conversion reads it.
std::optional<int> number(std::string_view piece) {
    // An empty piece is not a number, so "1--2024" fails at its empty middle part.
    if (piece.empty())
        return std::nullopt;
    // std::from_chars accepts a '-' sign but not '+', so a leading '+' is dropped first: "+7"
    // gives 7, while "+" alone leaves an empty range that from_chars rejects.
    if (piece.front() == '+')
        piece.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The whole piece must be consumed, so "7x" stops at 'x' and fails; a value too large for int
    // sets ec and fails too.
    if (ec != std::errc() || end != piece.data() + piece.size())
        return std::nullopt;
    return value;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // days is indexed by month - 1, so callers must check 1 <= month <= 12 before calling.
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// Three numbers of a piece split at "-"; nothing when there are fewer or one is not a number.
std::optional<std::array<int, 3>> threeNumbers(std::string_view piece) {
    std::vector<std::string> parts;
    text::splitText(piece, '-', parts);
    // Parts past the third are never looked at, so "3-12-2024-x" still gives {3, 12, 2024}.
    if (parts.size() < 3)
        return std::nullopt;
    std::array<int, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        auto n = number(parts[i]);
        if (!n)
            return std::nullopt;
        out[i] = *n;
    }
    return out;
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

constexpr std::array<std::string_view, 12> kMonths{"January", "February", "March",     "April",   "May",      "June",
                                                   "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};

// A name in full ("dddd", "MMMM") or its first three letters ("ddd", "MMM").
std::string_view named(std::string_view name, std::size_t run) { return run >= 4 ? name : name.substr(0, 3); }

int weekday(const files::LocalTime& d) {
    using namespace std::chrono;
    // The weekday comes from std::chrono's civil calendar; c_encoding numbers Sunday 0 to Saturday
    // 6, the same order as kDays.
    const sys_days date = year_month_day{year{d.year}, month{static_cast<unsigned>(d.month)},
                                         day{static_cast<unsigned>(d.day)}};
    return static_cast<int>(std::chrono::weekday{date}.c_encoding());
}

// Writes a picture: runs of the same letter are one field, quoted text is kept.
template <class Field>
std::string formatPicture(std::string_view picture, Field field) {
    std::string out;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        // A quote starts literal text that runs to the next quote; with no closing quote the rest
        // of the picture is literal, and two quotes in a row write nothing.
        if (c == '\'') {
            auto close = picture.find('\'', i + 1);
            if (close == std::string_view::npos)
                close = picture.size();
            out += picture.substr(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        // Runs are counted greedily, so "yyyy" is one run of 4 and "dd/MM" gives runs of 2, 1 and
        // 2.
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        // A run the callback declines, such as "/" or ":", is copied as it stands.
        if (!field(out, c, run))
            out.append(run, c);
        i += run;
    }
    return out;
}

}  // namespace

std::string backupFileName(const files::LocalTime& t) {
    return "Backup_" + std::to_string(t.hour) + "-" + std::to_string(t.minute) + "-" + std::to_string(t.second) +
           "_" + std::to_string(t.day) + "-" + std::to_string(t.month) + "-" + std::to_string(t.year) + ".reg";
}

NameDate readBackupName(std::string_view name) {
    NameDate out;
    std::vector<std::string> pieces;
    // For "Backup_9-5-7_3-12-2024.reg" the pieces are "Backup", "9-5-7" and "3-12-2024.reg"; only
    // the count of pieces and the second and third pieces are used.
    text::splitText(name, '_', pieces);
    if (pieces.size() < 3)
        return out;
    auto date = threeNumbers(text::removeSubstring(".reg", pieces[2]));
    if (!date)
        return out;
    const auto [day, month, year] = *date;
    // The day is checked against the month's length, so 29-2-2023 is rejected while 29-2-2024
    // passes; the date is stored only after it passes, before the time is read.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysIn(year, month))
        return out;
    out.date = files::LocalTime{year, month, day, 0, 0, 0};
    auto time = threeNumbers(pieces[1]);
    if (!time)
        return out;
    const auto [hour, minute, second] = *time;
    // A bad time still leaves out.date set, with complete false.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return out;
    out.time = files::LocalTime{0, 0, 0, hour, minute, second};
    out.complete = true;
    return out;
}

std::string formatDate(const RegionalFormats& f, const files::LocalTime& d) {
    return formatPicture(f.shortDate, [&](std::string& out, char c, std::size_t run) {
        // One or two d's write the day number; three or more write the weekday name, cut to three
        // letters for ddd.
        if (c == 'd' && run <= 2) {
            out += run == 2 ? twoDigits(d.day) : std::to_string(d.day);
        } else if (c == 'd') {
            out += named(kDays[static_cast<std::size_t>(weekday(d))], run);
        } else if (c == 'M' && run <= 2) {
            out += run == 2 ? twoDigits(d.month) : std::to_string(d.month);
        } else if (c == 'M') {
            out += named(kMonths[static_cast<std::size_t>(d.month - 1)], run);
        } else if (c == 'y') {
            // yy keeps the last two digits, padded, so 2005 gives "05"; three or more y's write
            // the full year.
            out += run <= 2 ? twoDigits(d.year % 100) : std::to_string(d.year);
        } else {
            return false;
        }
        return true;
    });
}

std::string formatTime(const RegionalFormats& f, const files::LocalTime& t) {
    return formatPicture(f.longTime, [&](std::string& out, char c, std::size_t run) {
        // Hours 0 and 12 both show as 12 on the twelve-hour clock; 13 shows as 1.
        const int twelve = t.hour % 12 == 0 ? 12 : t.hour % 12;
        if (c == 'h') {
            out += run >= 2 ? twoDigits(twelve) : std::to_string(twelve);
        } else if (c == 'H') {
            out += run >= 2 ? twoDigits(t.hour) : std::to_string(t.hour);
        } else if (c == 'm') {
            out += run >= 2 ? twoDigits(t.minute) : std::to_string(t.minute);
        } else if (c == 's') {
            out += run >= 2 ? twoDigits(t.second) : std::to_string(t.second);
        } else if (c == 't') {
            const std::string& designator = t.hour < 12 ? f.am : f.pm;
            // t writes only the first letter of the designator ("A"); tt writes all of it.
            out += run >= 2 ? designator : designator.substr(0, 1);
        } else {
            return false;
        }
        return true;
    });
}

RegionalFormats regionalFormats(const reg::RegistryStore& store) {
    RegionalFormats f;
    const char* key = "Control Panel\\International";
    auto read = [&](const char* value, std::string& into) {
        std::string v = reg::regReadString(store, reg::Root::CurrentUser, key, value);
        // An empty read keeps the default, so a blank sShortDate still gives "M/d/yyyy".
        if (!v.empty()) into = v;
    };
    read("sShortDate", f.shortDate);
    read("sTimeFormat", f.longTime);
    read("s1159", f.am);
    read("s2359", f.pm);
    return f;
}

}  // namespace kestrane::backup
