#include "e2e/window_places.h"

#include <sstream>
#include <vector>

#include "e2e/program_run.h"

Placed findPlaced(const std::string& report, const std::string& title, const std::string& label,
                  const std::string& value)
{
    Placed placed;
    if (!waitForFile(report)) {
        return placed;
    }
    std::istringstream lines(readFile(report));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        while (std::getline(parts, field, '\t')) {
            fields.push_back(field);
        }
        if (fields.size() < 3 || fields[0] != title || fields[1] != label ||
            (!value.empty() && (fields.size() < 4 || fields[2] != value))) {
            continue;
        }
        std::istringstream numbers(fields.back());
        numbers >> placed.rect.x >> placed.rect.y >> placed.rect.width >> placed.rect.height;
        placed.title = fields[0];
        placed.label = fields.size() > 3 ? fields[2] : fields[1];
        placed.found = true;
        return placed;
    }
    return placed;
}

void clickMiddle(XInput& x, const Placed& placed)
{
    x.click(placed.rect.x + placed.rect.width / 2, placed.rect.y + placed.rect.height / 2);
}

void clickMessageButton(XInput& x, unsigned long box, int index, int count)
{
    const XInput::Rect rect = x.geometry(box);
    x.clickIn(box, rect.width * (2 * index + 1) / (2 * count), rect.height - 15);
}
