#pragma once

// One column of the log graph's lanes: the images of one record's pieces of curve and flag bar, the
// rows they sit at and the record's values (the value boxes read the column under the cursor).

#include "common/Containers.h"

#include <wx/image.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <vector>

class GraphDataDescriptor
{
public:
    GraphDataDescriptor(std::unique_ptr<DoubleHash> values, int recordIndex, int width, int x);

    GraphDataDescriptor(const GraphDataDescriptor&) = delete;
    GraphDataDescriptor& operator=(const GraphDataDescriptor&) = delete;

    // Replaces an image already stored under the name.
    void AddImage(const wxString& name, std::unique_ptr<wxImage> image, int row);

    // Composites every image into `target` (which must have alpha) at (x, row). Parts of an image above,
    // below or beside the target are clipped, so a negative row (a lane shifted upwards) loses only the
    // rows off the layer. False when the target cannot take the images.
    bool MergeToImage(wxImage& target) const;

    int x = 0;
    int recordIndex = 0;
    int width = 0;

    const DoubleHash* GetValues() const { return m_values.get(); }
    size_t ImageCount() const { return m_images.size(); }
    const wxImage* GetImage(const wxString& name) const;
    int GetRow(const wxString& name) const;

private:
    struct Piece
    {
        std::unique_ptr<wxImage> image;
        int row = 0;
    };
    std::map<wxString, Piece> m_images;
    std::unique_ptr<DoubleHash> m_values;
};

using GraphDataDescriptorArray = std::vector<std::unique_ptr<GraphDataDescriptor>>;

// Blends one pixel (source over target), the way the lane layer composes its columns.
void BlendPixelOver(unsigned char* dstRgb, unsigned char* dstAlpha, const unsigned char* srcRgb,
                    unsigned char srcAlpha);
