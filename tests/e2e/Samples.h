#pragma once
// Small input files and the exact bytes each method writes for them.

#include <string>

namespace e2e {

struct Sample {
  const char* input;
  const char* method1;  // the "_converted.txt" file
  const char* method2;  // the "_converted2.txt" file
};

inline const Sample kSamples[] = {
    {":0400100001020304E2\r\n:03000000010203F7\r\n:020000040000FA\r\n:00000001FF\r\n",
     "@0008 0201 0403\r\n@0000 0201\r\n@0000 0000\r\n",
     ":0400080002010403E2\r\n:03000000020103F7\r\n:020000040000FA\r\n:00000001FF\r\n"},
    {":02FFFE00ABCD85\n:0000000AF6\n:00000001FF\n",
     "@7FFF CDAB\r\n@0000\r\n",
     ":027FFF00CDAB85\r\n:0000000AF6\r\n:00000001FF\r\n"},
    {":0400100001E2\r\n::0200110000AA43\r\n",
     "@0008 E201 \r\n@0008 AA00\r\n",
     ":04000800E201\r\n:02000800AA0043\r\n"},
};

// Fails the format check on its second line; the first is converted.
inline const Sample kBadFormat = {":0200000012340C\r\nnot a record\r\n:00000001FF\r\n",
                                  "@0000 3412\r\n", ":0200000034120C\r\n"};

// Expected bytes for a method name, or nullptr if the name is neither.
inline const char* ExpectedFor(const Sample& sample, int method) {
  return method == 1 ? sample.method1 : sample.method2;
}

}  // namespace e2e
