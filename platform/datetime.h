// Date, time and text functions of the toolkit, in the terms the windows use them.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// One reading of the local clock.
struct DateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The current local date and time, read once.
DateTime Now();
// The same moment on the clock of the meridian (UTC), read once.
DateTime UtcNow();

// Seconds since local midnight, with fraction, as the toolkit hands them out.
float SecondsSinceMidnight(const DateTime& t);

// A date as a serial day number, and back; months outside 1..12 roll into
// the neighbouring years as date arithmetic does.
std::int32_t DateSerial(int year, int month, int day);
DateTime DateFromSerial(std::int32_t serial);
// A date from text such as "2000/12/31"; day 0 of the serial count if unreadable.
std::int32_t DateValue(const std::string& text);

int Weekday(std::int32_t serial);     // Sunday = 1 ... Saturday = 7
int DayOfYear(std::int32_t serial);   // 1 January = 1
int WeekOfYear(std::int32_t serial);  // weeks begin on Sunday; 1 January is in week 1

// Texts in the user's locale (a Japanese program: the C locale gives the Japanese forms).
std::string TimeText(int hour, int minute, int second);  // short time format with seconds
std::string DateText(const DateTime& date);               // short date format
std::string MonthName(int month);                         // full month name
std::string WeekdayName(int weekday);                     // abbreviated, Sunday = 1

// Numbers as text.
std::string Decimal(long long value);         // plain digits, "-" for negatives
std::string FormatAtAt(long long value);      // the "@@" pattern: right-aligned in two characters

// Milliseconds since the system started, an unsigned 32-bit count that wraps.
std::uint32_t GetTickCount();

// The program's uniform pseudo-random generator.
void Randomize();  // seed from the clock
float Rnd();       // next fraction in [0, 1)

}  // namespace platform
