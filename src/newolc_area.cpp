// Tagged area files. The reader knows the area file's blocks; their keys
// come with the area records they fill, so until then any key aborts the
// file.
#include "newolc.h"

#include "fin.h"

namespace {

class InAreaFormat : public FIN {
public:
    int tag_kind(const char* name) override { return block_kind_by_name(name, BLOCK_AREA, BLOCK_LUA); }
    int header_kind() override { return BLOCK_AREA; }
};

} // namespace

int load_tagged_area(const char* path)
{
    InAreaFormat reader;
    return reader.get_file(path);
}
