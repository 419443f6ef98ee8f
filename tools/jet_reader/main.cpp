// Reads the schedule table of an old Jet schedule book and writes its records to standard
// output as frames (see store/jet/JetFrames.h). Run by the program as a child process under
// memory and CPU limits: the Jet library can crash or loop on a malformed file, and here that
// takes down this process only.
//
//   mirte-jet-reader FILE TABLE ID-COLUMN DATE-COLUMN TEXT-COLUMN TEXT-COLUMN TEXT-COLUMN
//   TEXT-COLUMN
//
// Columns are found by name; an empty ID column name numbers the rows instead, an empty date
// or text column name reads as no value.
//
// Jet 3 text is decoded in the code page named by MDB_JET3_CHARSET (the parent sets it from
// the file's header); Jet 4 text is UTF-16. The database password is not needed for reading
// and never comes here.
#include "JetText.h"
#include "store/jet/JetFrames.h"

// The Jet library's header needs glib's declarations first.
#include <glib.h>

#include <mdbtools.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Byte offsets of a long value's header: its length and flags, then where its data lies.
constexpr int MEMO_HEADER_SIZE = 12;
constexpr uint32_t MEMO_INLINE = 0x80000000u;
constexpr uint32_t MEMO_SINGLE_PAGE = 0x40000000u;

void writeFrame(char kind, const std::string& payload) {
    std::string header(1, kind);
    jetframes::putU32(header, uint32_t(payload.size()));
    std::fwrite(header.data(), 1, header.size(), stdout);
    std::fwrite(payload.data(), 1, payload.size(), stdout);
}

[[noreturn]] void fail(jetframes::Reason reason, const std::string& what) {
    std::string payload(1, char(reason));
    jetframes::putText(payload, what);
    writeFrame(jetframes::Failure, payload);
    std::fflush(stdout);
    std::exit(3);
}

struct HandleCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

MdbColumn* columnNamed(MdbTableDef* table, const char* name) {
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (std::string(col->name) == name)
            return col;
    }
    fail(jetframes::NoColumn, name);
}

void requireType(MdbColumn* col, std::initializer_list<int> types) {
    for (int type : types)
        if (col->col_type == type)
            return;
    fail(jetframes::WrongColumnType, col->name);
}

// The bytes of a memo value: inline in the row, on one page, or spread over a chain of pages.
// The chain is followed no further than the length the value announces, so that a malformed
// chain that loops ends as a failure instead of growing for ever.
std::string memoBytes(MdbHandle* mdb, MdbColumn* col) {
    const int start = col->cur_value_start;
    const int size = col->cur_value_len;
    if (size < MEMO_HEADER_SIZE)
        return {};
    const uint32_t header = uint32_t(mdb_get_int32(mdb->pg_buf, start));
    const uint32_t length = header & 0x00FFFFFFu;
    if (header & MEMO_INLINE)
        return std::string(reinterpret_cast<const char*>(mdb->pg_buf) + start + MEMO_HEADER_SIZE,
                           size_t(size - MEMO_HEADER_SIZE));
    int pageRow = int(mdb_get_int32(mdb->pg_buf, start + 4));
    void* page = nullptr;
    int rowStart = 0;
    size_t rowSize = 0;
    if (header & MEMO_SINGLE_PAGE) {
        if (mdb_find_pg_row(mdb, pageRow, &page, &rowStart, &rowSize) != 0)
            fail(jetframes::BadValue, col->name);
        return std::string(static_cast<const char*>(page) + rowStart, rowSize);
    }
    if ((header & 0xFF000000u) != 0)
        fail(jetframes::BadValue, col->name);
    std::string bytes;
    while (pageRow != 0) {
        if (mdb_find_pg_row(mdb, pageRow, &page, &rowStart, &rowSize) != 0 || rowSize < 4 ||
            bytes.size() + rowSize - 4 > length)
            fail(jetframes::BadValue, col->name);
        bytes.append(static_cast<const char*>(page) + rowStart + 4, rowSize - 4);
        pageRow = int(mdb_get_int32(page, rowStart));
    }
    return bytes;
}

class TextReader {
public:
    explicit TextReader(MdbHandle* mdb)
        : mdb_(mdb),
          codePage_(std::getenv("MDB_JET3_CHARSET") ? std::getenv("MDB_JET3_CHARSET") : "CP1252") {}

    DecodedText read(MdbColumn* col) {
        if (!col || col->cur_value_len == 0)
            return {};
        std::string memo;
        const unsigned char* bytes = mdb_->pg_buf + col->cur_value_start;
        size_t size = size_t(col->cur_value_len);
        if (col->col_type == MDB_MEMO) {
            memo = memoBytes(mdb_, col);
            bytes = reinterpret_cast<const unsigned char*>(memo.data());
            size = memo.size();
        }
        return IS_JET3(mdb_) ? codePage_.decode(bytes, size) : decodeJet4Text(bytes, size);
    }

private:
    MdbHandle* mdb_;
    CodePageDecoder codePage_;
};

} // namespace

// The named column, or none for an empty name.
MdbColumn* optionalColumn(MdbTableDef* table, const char* name, std::initializer_list<int> types) {
    if (*name == '\0')
        return nullptr;
    MdbColumn* col = columnNamed(table, name);
    requireType(col, types);
    return col;
}

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr, "usage: mirte-jet-reader FILE TABLE ID DATE TEXT TEXT TEXT TEXT\n");
        return 2;
    }
    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

    std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(argv[1], MDB_NOFLAGS));
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE))
        fail(jetframes::CannotOpen, argv[1]);
    std::unique_ptr<MdbTableDef, TableFreer> table(
        mdb_read_table_by_name(mdb.get(), argv[2], MDB_TABLE));
    if (!table)
        fail(jetframes::NoTable, argv[2]);
    if (!mdb_read_columns(table.get()))
        fail(jetframes::CannotOpen, argv[2]);

    MdbColumn* idColumn = optionalColumn(table.get(), argv[3], {MDB_LONGINT, MDB_INT});
    MdbColumn* dateColumn = optionalColumn(table.get(), argv[4], {MDB_DATETIME});
    std::vector<MdbColumn*> textColumns;
    for (int i = 5; i < 9; ++i)
        textColumns.push_back(optionalColumn(table.get(), argv[i], {MDB_TEXT, MDB_MEMO}));

    std::string payload;
    jetframes::putU32(payload, table->num_rows);
    writeFrame(jetframes::Total, payload);

    TextReader texts(mdb.get());
    uint32_t sent = 0;
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        payload.clear();
        int64_t id = int64_t(sent) + 1;
        if (idColumn) {
            if (idColumn->cur_value_len == 0)
                fail(jetframes::BadValue, idColumn->name);
            id = idColumn->col_type == MDB_LONGINT
                     ? mdb_get_int32(mdb->pg_buf, idColumn->cur_value_start)
                     : mdb_get_int16(mdb->pg_buf, idColumn->cur_value_start);
        }
        jetframes::putU64(payload, uint64_t(id));
        const bool hasDate = dateColumn && dateColumn->cur_value_len == 8;
        payload.push_back(char(hasDate));
        jetframes::putF64(payload,
                          hasDate ? mdb_get_double(mdb->pg_buf, dateColumn->cur_value_start) : 0.0);
        std::vector<DecodedText> decoded;
        unsigned undecodable = 0;
        for (MdbColumn* col : textColumns) {
            decoded.push_back(texts.read(col));
            undecodable += decoded.back().undecodable;
        }
        jetframes::putU32(payload, undecodable);
        for (const DecodedText& text : decoded)
            jetframes::putText(payload, text.utf8);
        writeFrame(jetframes::Record, payload);
        ++sent;
    }
    payload.clear();
    jetframes::putU32(payload, sent);
    writeFrame(jetframes::End, payload);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
