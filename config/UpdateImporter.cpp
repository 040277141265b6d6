#include "config/UpdateImporter.h"

UpdateImporter& UpdateImporter::getInstance()
{
    static UpdateImporter importer;
    return importer;
}
