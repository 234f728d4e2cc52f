#pragma once
// Reads a tab-separated text resource into rows of cells. Rows end at line feeds (or CR LF, or a
// lone carriage return), cells at tabs;
// there is no quoting. "\n" and "\t" written in a cell stand for a line feed and a tab.
#include <optional>
#include <string>
#include <vector>

namespace data {

using Row = std::vector<std::string>;
using Table = std::vector<Row>;

class CSVReader {
  public:
    /// Loads the text resource `assetName` and parses it; when there is none (or the name is empty),
    /// `data()` stays absent and nothing is logged.
    explicit CSVReader(const std::string& assetName);

    /// A reader over `text` itself, already parsed.
    static CSVReader fromText(std::string text);

    /// Parses the kept text into the table.
    void init();

    /// The table, absent when the resource was missing.
    const std::optional<Table>& data() const { return _data; }

  private:
    CSVReader() = default;
    std::optional<Table> _data;
    std::string _text;
};

} // namespace data
