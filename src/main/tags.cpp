// Date tags in output names and overlay texts.
#include <functional>
#include <regex>

#include <wx/datetime.h>

#include "main/platform.h"
#include "main/processor.h"

namespace {

std::string formatTime(const wxDateTime& time, const wxString& format)
{
    wxString text;
    if (!format.empty()) {
        // The trailing space lets a format that yields nothing be told apart
        // from a failed one; it is removed again.
        text = time.Format(format + " ");
        text.RemoveLast();
    } else {
        text = time.Format("%Y-%m-%d") + " " + time.Format("%H:%M:%S");
    }
    return toUtf8(text);
}

bool parseExifTime(const wxString& text, wxDateTime& time)
{
    wxString::const_iterator end;
    if (time.ParseFormat(text, "%Y:%m:%d %T", &end)) {
        return true;
    }
    return time.ParseFormat(text, "%Y-%m-%dT%H:%M:%S", &end) && end == text.end();
}

} // namespace

std::string Processor::expandTags(Image* image, const std::string& text)
{
    return expandTags(image, text, nullptr);
}

std::string Processor::expandTags(Image* image, const std::string& text,
                                  const std::function<std::string(const std::string&)>& cleanValue)
{
    static const std::regex pattern("\\[([a-zA-Z ]+)(:(.+?))?\\]");
    Magick::Image& magick = image->magick();
    std::string out;
    std::string rest = text;
    std::smatch match;
    while (std::regex_search(rest, match, pattern)) {
        wxString name = fromUtf8(match[1].str());
        wxString format = fromUtf8(match[3].matched ? match[3].str() : std::string());
        name.Trim(true).Trim(false);
        format.Trim(true).Trim(false);
        std::string replacement = match[0].str();
        const char* property = nullptr;
        if (name == "exifDateTime") {
            property = "EXIF:DateTime";
        } else if (name == "exifDateTimeDigitized") {
            property = "EXIF:DateTimeDigitized";
        } else if (name == "exifDateTimeOriginal") {
            property = "EXIF:DateTimeOriginal";
        }
        if (property != nullptr) {
            replacement = magick.attribute(property);
            wxDateTime time;
            if (parseExifTime(fromUtf8(replacement), time)) {
                replacement = formatTime(time, format);
            }
        } else if (name == "dateTimeNow") {
            replacement = formatTime(wxDateTime::Now(), format);
        }
        if (cleanValue && (property != nullptr || name == "dateTimeNow")) {
            replacement = cleanValue(replacement);
        }
        out += match.prefix().str() + replacement;
        rest = match.suffix().str();
    }
    return out + rest;
}
