/*
 * Turns reports into text lines and back, both ways driven by one table that ties a report to its
 * word and its count of numbers. The writer finds its row by report, the reader by word. Neither
 * keeps state, and both answer a mismatch with an empty result, not a partial one.
 */
#include "LineProtocol.h"

#include <array>
#include <charconv>

namespace bench {
namespace {

struct Form {
    Report what;
    std::string_view word;
    std::size_t values;
};

// A report without a row here formats to an empty line and its word is not recognised; words must
// differ, as the first match decides.
constexpr std::array kForms{
    Form{Report::Error, "error", 1},   Form{Report::Peak, "peak", 2},
    Form{Report::Click, "click", 1},   Form{Report::SecondClick, "click2", 1},
    Form{Report::Player, "player", 1}, Form{Report::Running, "running", 2},
    Form{Report::End, "end", 3},       Form{Report::Drop, "drop", 2},
    Form{Report::Listed, "listed", 2}, Form{Report::Clear, "clear", 2},
    Form{Report::Drawn, "drawn", 1},   Form{Report::Exposed, "exposed", 1},
    Form{Report::Frames, "frames", 2}, Form{Report::Folder, "folder", 3},
    Form{Report::Quiet, "quiet", 1},
};

const Form *formOf(Report what) {
    for (const Form &form : kForms) {
        if (form.what == what) {
            return &form;
        }
    }
    return nullptr;
}

} // namespace

std::string formatReport(Report what, std::initializer_list<std::int64_t> values) {
    const Form *form = formOf(what);
    if (form == nullptr || values.size() != form->values) {
        return {};
    }
    std::string line(form->word);
    for (const std::int64_t value : values) {
        line += ' ' + std::to_string(value);
    }
    line += '\n';
    return line;
}

std::optional<Message> parseReport(std::string_view line) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t end = line.find(' ', at);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > at) {
            words.push_back(line.substr(at, stop - at));
        }
        // With "click 12" the first word stops at 5 and the search goes on at 6; after the last
        // word this passes the line's size and ends the loop.
        at = stop + 1;
    }
    if (words.empty()) {
        return std::nullopt;
    }
    for (const Form &form : kForms) {
        if (form.word != words.front()) {
            continue;
        }
        if (words.size() != form.values + 1) {
            return std::nullopt;
        }
        Message message{form.what, {}};
        for (std::size_t i = 1; i < words.size(); ++i) {
            std::int64_t value = 0;
            const char *first = words[i].data();
            const char *last = first + words[i].size();
            const auto [end, error] = std::from_chars(first, last, value);
            // "12x" converts to 12 but leaves end short of last, and too large a number sets
            // error. A newline left on the line would fail here too.
            if (error != std::errc() || end != last) {
                return std::nullopt;
            }
            message.values.push_back(value);
        }
        return message;
    }
    return std::nullopt;
}

} // namespace bench
