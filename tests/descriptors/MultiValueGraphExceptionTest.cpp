#include "descriptors/MultiValueGraphException.h"

#include <gtest/gtest.h>

TEST(MultiValueGraphException, TextsOfEveryCode)
{
    struct Case
    {
        int code;
        const char* message;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {1, "", "MVGE_PROFILE_EXISTS", "Profile already exists. Please choose another name"},
        {0, "rpm", "MVGE_SYMBOL_LIMIT_REACHED", "The symbol limit reached.\nrpm"},
        {7, "", "UNKOWN", ""},
        {7, "odd", "UNKOWN", "\nodd"},
        {-1, "", "UNKOWN", ""},
    };
    for (const Case& c : cases)
    {
        const MultiValueGraphException e(c.code, c.message);
        EXPECT_EQ(e.toString(), c.name) << c.code;
        EXPECT_EQ(e.getErrorCodeAsString(), c.text) << c.code;
        EXPECT_EQ(e.getMsg(), c.message);
        EXPECT_EQ(e.getCode(), c.code);
        // Thrown and caught through the base, as the profile editors do.
        try
        {
            throw e;
        }
        catch (const QuorExceptionBase& base)
        {
            EXPECT_EQ(base.getErrorCodeAsString(), c.text);
        }
    }
}
