#include "app/database_path.h"
#include "storage/database.h"

int main() {
    WCHAR path[MAX_PATH];
    BuildDatabasePath(path);
    Database database(path);
    return 0;
}
