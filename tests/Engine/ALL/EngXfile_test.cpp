/*
 * Feeds EngXfile small text models written to temporary files and checks the part it builds:
 * corners, normals, material values, texture and logged messages. The texts are put together from
 * shared fragments, namely a file-level material, a mesh left open and one of two material lists,
 * and Framed wraps them in a frame that moves the mesh. Several tests then swap a few characters
 * to provoke one case. A fault inside a mesh still lets the load answer 1, while a file that
 * cannot be opened or has no mesh answers 0.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "EngDebug.h"
#include "EngXfile.h"
#include "EngTestFiles.h"

namespace {

std::string TempDir() { return std::string(testing::TempDir()); }

std::string WriteFile(const std::string& name, const std::string& text) {
  // The process id keeps test processes running side by side from overwriting each other's files.
  // Within one process a repeated name replaces the earlier file.
  const std::string path = TempDir() + std::to_string(getpid()) + "_" + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return path;
}

// Holds the xof header line, so it has to open the text that uses it. The material stands outside
// the mesh and is reached by its name, from kReferencedMaterialList.
const char* kFileMaterial =
    "xof 0302txt 0064\n"
    "Material DeckSide {\n"
    " 1.0;1.0;1.0;1.0;;\n"
    " 0.0;\n"
    " 0.0;0.0;0.0;;\n"
    " 0.0;0.0;0.0;;\n"
    " TextureFilename {\n"
    "  \"ds.tga\";\n"
    " }\n"
    "}\n";

// The mesh is left open: whoever uses this adds a material list and the closing brace. Tests find
// and replace the face lines by their exact text, so a change of digits or spacing here makes
// those searches miss.
const char* kMeshStart =
    " Mesh Side {\n"
    "  3;\n"
    "  0.0;0.0;0.0;,\n"
    "  1.0;0.0;0.0;,\n"
    "  0.0;1.0;0.0;;\n"
    "  1;\n"
    "  3;0,1,2;;\n"
    "  MeshNormals {\n"
    "   1;\n"
    "   0.0;0.0;1.0;;\n"
    "   1;\n"
    "   3;0,0,0;;\n"
    "  }\n";

const char* kInlineMaterialList =
    "  MeshMaterialList {\n"
    "   1;\n"
    "   1;\n"
    "   0;;\n"
    "   Material {\n"
    "    0.5;0.25;0.125;1.0;;\n"
    "    8.0;\n"
    "    0.1;0.2;0.3;;\n"
    "    0.0;0.0;0.0;;\n"
    "   }\n"
    "  }\n";

// The blanks around DeckSide matter, since the name is read up to the next blank. The coordinates
// are one u;v pair per vertex, in vertex order.
const char* kReferencedMaterialList =
    "  MeshMaterialList {\n"
    "   1;\n"
    "   1;\n"
    "   0;;\n"
    "   { DeckSide }\n"
    "  }\n"
    "  MeshTextureCoords {\n"
    "   3;\n"
    "   0.0;0.0;,\n"
    "   1.0;0.0;,\n"
    "   0.0;1.0;;\n"
    "  }\n";

// The translation sits in matrix elements 12 to 14, so vertex 1 at (1,0,0) lands on (11,20,30).
// The two closing braces at the end are for the mesh and then the frame.
std::string Framed(const std::string& mesh_body) {
  return std::string(kFileMaterial) +
         "Frame Root {\n"
         " FrameTransformMatrix {\n"
         "  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,10.0,20.0,30.0,1.0;;\n"
         " }\n" +
         kMeshStart + mesh_body + " }\n}\n";
}

struct HookLog {
  int calls = 0;
  std::string texture_file;
};

// user1 must point to a HookLog that outlives the load. The name is copied into its string, so the
// test can read it afterwards.
const ENG_CHAR* RemoveTextureHook(EngXfile*, int, const ENG_CHAR*, const ENG_CHAR* file, void* user1, void*) {
  HookLog* log = static_cast<HookLog*>(user1);
  ++log->calls;
  log->texture_file = file;
  return "";
}

// positions is a flat run of x, y, z per corner, so corner 2 sits at indexes 6 to 8. p must not be
// null.
void ExpectCorner(const EngXfilePart* p, int corner, float x, float y, float z) {
  EXPECT_FLOAT_EQ(p->positions[3 * corner], x) << "corner " << corner;
  EXPECT_FLOAT_EQ(p->positions[3 * corner + 1], y) << "corner " << corner;
  EXPECT_FLOAT_EQ(p->positions[3 * corner + 2], z) << "corner " << corner;
}

}  // namespace

TEST(EngXfile, InlineMaterialFrameMatrixAndReverseWinding) {
  const std::string path = WriteFile("inline.x", Framed(kInlineMaterialList));
  XfileConvert conv{};
  conv.reverse_winding = 1;
  EngXfile model;
  DebugClearLog(0);
  ASSERT_EQ(model.LoadFromFile(nullptr, path.c_str(), 1, 1, 1, &conv, 0, 0, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(model.GetNumMaterials(), 1);
  const EngXfilePart* p = model.GetPart(0);
  ASSERT_NE(p, nullptr);
  // Counts triangle corners, three for the single face.
  EXPECT_EQ(p->num_vertices, 3u);
  EXPECT_EQ(p->texture_slot, -1);
  // Corners 0, 2, 1, moved by the frame's translation.
  ExpectCorner(p, 0, 10, 20, 30);
  ExpectCorner(p, 1, 10, 21, 30);
  ExpectCorner(p, 2, 11, 20, 30);
  EXPECT_FLOAT_EQ(p->normals[2], 1.0f);  // normals turn but do not move
  // The inline material's colours.
  EXPECT_FLOAT_EQ(p->diffuse[0], 0.5f);
  EXPECT_FLOAT_EQ(p->diffuse[1], 0.25f);
  EXPECT_FLOAT_EQ(p->diffuse[2], 0.125f);
  // The file gives no ambient colour; the part takes the diffuse one, here green 0.25.
  EXPECT_FLOAT_EQ(p->ambient[1], 0.25f);
  EXPECT_FLOAT_EQ(p->shininess, 8.0f);
  EXPECT_FLOAT_EQ(p->specular[2], 0.3f);
  // The file has three specular values, and the fourth is filled in as 1.
  EXPECT_FLOAT_EQ(p->specular[3], 1.0f);
  // A part without texture coordinates says so for each face.
  EXPECT_TRUE(LogContains("Not verified ok for non-tex parts"));
  remove(path.c_str());
}

TEST(EngXfile, ConversionsAndScale) {
  const std::string path = WriteFile("conv.x", Framed(kInlineMaterialList));
  XfileConvert conv{};
  conv.negate_pos_x = 1;
  conv.swap_pos_yz = 1;
  EngXfile model;
  ASSERT_EQ(model.LoadFromFile(nullptr, path.c_str(), 2, 3, 4, &conv, 0, 0, nullptr, nullptr, nullptr), 1);
  const EngXfilePart* p = model.GetPart(0);
  // (11, 20, 30): x negated, y and z swapped, then scaled per axis.
  ExpectCorner(p, 1, -22, 90, 80);
  remove(path.c_str());
}

TEST(EngXfile, ReferencedMaterialAndTextureHook) {
  const std::string path = WriteFile("ref.x", Framed(kReferencedMaterialList));
  HookLog log;
  EngXfile model;
  DebugClearLog(0);
  // The log's address reaches the hook as user1. A null conversion pointer means that corners keep
  // their order and axes.
  ASSERT_EQ(model.LoadFromFile(nullptr, path.c_str(), 1, 1, 1, nullptr, 0, 0, RemoveTextureHook, &log, nullptr), 1);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.texture_file, "ds.tga");
  const EngXfilePart* p = model.GetPart(0);
  ASSERT_NE(p, nullptr);
  // An empty hook answer leaves the part untextured without error.
  EXPECT_EQ(p->texture_slot, -1);
  EXPECT_EQ(p->texture, nullptr);
  EXPECT_EQ(p->num_vertices, 3u);
  // A textured material is white whatever the file says.
  EXPECT_FLOAT_EQ(p->diffuse[0], 1.0f);
  // The file says 0.0 for this material, so 127 comes from the loader.
  EXPECT_FLOAT_EQ(p->shininess, 127.0f);
  EXPECT_FLOAT_EQ(p->tex_coords[2], 1.0f);  // second corner's u
  EXPECT_FALSE(LogContains("Not verified ok"));

  // A reference without a blank before the brace finds nothing.
  std::string text = Framed(kReferencedMaterialList);
  // The 12 characters replaced are the whole reference. The name now runs on through the brace and
  // is looked up as DeckSide}.
  text.replace(text.find("{ DeckSide }"), 12, "{ DeckSide}");
  const std::string path2 = WriteFile("ref2.x", text);
  DebugClearLog(0);
  log.calls = 0;
  EngXfile model2;
  ASSERT_EQ(model2.LoadFromFile(nullptr, path2.c_str(), 1, 1, 1, nullptr, 0, 0, RemoveTextureHook, &log, nullptr), 1);
  EXPECT_TRUE(LogContains("Could not find m_material <DeckSide}> in file"));
  // Without a material there is no texture name to pass to the hook, yet the load still answers 1.
  EXPECT_EQ(log.calls, 0);
  EXPECT_EQ(model2.GetPart(0)->texture_slot, -1);
  remove(path.c_str());
  remove(path2.c_str());
}

TEST(EngXfile, FaceKindsAndLimits) {
  struct Case {
    std::string text;
    const char* message;  // logged; null for none expected
    unsigned vertices;    // of part 0
  };
  // Builds a mesh of n vertices whose only face uses the first three, so part 0 has 3 corners even
  // with 9999 vertices in the file.
  auto mesh_with_vertices = [](int n) {
    std::string s = "Mesh Big {\n" + std::to_string(n) + ";\n";
    for (int i = 0; i < n; ++i) s += std::to_string(i % 7) + ".0;1.0;2.0;,\n";
    s += "1;\n3;0,1,2;;\nMeshNormals {\n1;\n0.0;0.0;1.0;;\n1;\n3;0,0,0;;\n}\n";
    return s + kInlineMaterialList + "}\n";
  };
  // Face and normal lines change together so that both list four corners.
  std::string quad = std::string(kMeshStart);
  quad.replace(quad.find("3;0,1,2;;"), 9, "4;0,1,2,0;;");
  quad.replace(quad.find("3;0,0,0;;"), 9, "4;0,0,0,0;;");
  std::string five = std::string(kMeshStart);
  five.replace(five.find("3;0,1,2;;"), 9, "5;0,1,2,0,1;;");
  // Index 7 is past the three vertices. With reverse_winding set below, the corners 0, 1, 7 are
  // reported as 0 7 1.
  std::string bad_index = std::string(kMeshStart);
  bad_index.replace(bad_index.find("3;0,1,2;;"), 9, "3;0,1,7;;");
  // A texture line with nothing after its quote names no texture (it used
  // to write before the texture table).
  std::string empty_texture = kInlineMaterialList;
  // The 22 characters replaced are the last colour line and the material's closing brace, so the
  // new line falls inside the material.
  empty_texture.replace(empty_texture.find("    0.0;0.0;0.0;;\n   }"), 22, "    0.0;0.0;0.0;;\n    TextureFilename \"\n   }");
  // None of these texts begins with an xof header, and they load all the same.
  const Case cases[] = {
      {std::string(kMeshStart) + empty_texture + "}\n", nullptr, 3},
      {mesh_with_vertices(9999), nullptr, 3},
      {mesh_with_vertices(10000), "Too many m_vertices", 0},
      // A quad is read but not converted: its triangle slot stays empty.
      {quad + kInlineMaterialList + "}\n", "Not updated", 3},
      {five + kInlineMaterialList + "}\n", "<5> point m_faces not supported", 0},
      {bad_index + kInlineMaterialList + "}\n", "Bad Vertices (0 7 1)", 0},
      // A mesh line indented with a tab is counted but never read.
      {"\tMesh Side {\n3;\n}\n", nullptr, 0},
      // Closing braces without opening ones.
      {"}\n}\n" + std::string(kMeshStart) + kInlineMaterialList + "}\n", "Level: -1", 3},
  };
  XfileConvert conv{};
  conv.reverse_winding = 1;
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const std::string path = WriteFile("limits.x", c.text);
    EngXfile model;
    DebugClearLog(0);
    // Errors inside a mesh stop the reading but not the load.
    EXPECT_EQ(model.LoadFromFile(nullptr, path.c_str(), 1, 1, 1, &conv, 0, 0, nullptr, nullptr, nullptr), 1);
    // A refused mesh still counts as a part, with 0 vertices. This must hold before the next line
    // follows the pointer.
    ASSERT_EQ(model.GetNumMaterials(), 1);
    EXPECT_EQ(model.GetPart(0)->num_vertices, c.vertices);
    if (c.message) {
      EXPECT_TRUE(LogContains(c.message)) << c.message;
    }
    remove(path.c_str());
  }
}

TEST(EngXfile, QuadSlotIsEmptyAndFrameMatrixComesFromTheDoubleSemicolonLine) {
  std::string quad = std::string(kMeshStart);
  quad.replace(quad.find("3;0,1,2;;"), 9, "4;0,1,2,0;;");
  quad.replace(quad.find("3;0,0,0;;"), 9, "4;0,0,0,0;;");
  const std::string text = std::string(kFileMaterial) +
                           "Frame Root {\n"
                           " FrameTransformMatrix {\n"
                           "  2.0,0.0,0.0,0.0,\n"
                           "  3.0;;\n"
                           " }\n" +
                           quad + kInlineMaterialList + " }\n}\n";
  const std::string path = WriteFile("quad.x", text);
  EngXfile model;
  ASSERT_EQ(model.LoadFromFile(nullptr, path.c_str(), 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr), 1);
  const EngXfilePart* p = model.GetPart(0);
  // Nine floats are the three corners of the one slot the quad gets.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(p->positions[k], 0.0f);
  remove(path.c_str());

  // The ";;" line alone fills the matrix from its first element: 3 scales x.
  std::string tri = std::string(kFileMaterial) +
                    "Frame Root {\n"
                    " FrameTransformMatrix {\n"
                    "  2.0,0.0,0.0,0.0,\n"
                    "  3.0;;\n"
                    " }\n" +
                    kMeshStart + kInlineMaterialList + " }\n}\n";
  const std::string path2 = WriteFile("frame.x", tri);
  EngXfile model2;
  ASSERT_EQ(model2.LoadFromFile(nullptr, path2.c_str(), 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr), 1);
  // Vertex 1 is (1,0,0), so its x shows the first matrix element: 3 here, where reading the line
  // before as well would give 2.
  ExpectCorner(model2.GetPart(0), 1, 3, 0, 0);
  remove(path2.c_str());
}

TEST(EngXfile, RefusedFiles) {
  struct Case {
    std::string text;
    const char* message;
  };
  std::string long_name(400, 'n');
  std::string many_meshes;
  // The meshes are left open, as the number of mesh lines alone is enough to pass the limit on
  // parts.
  for (int i = 0; i < 150; ++i) many_meshes += "Mesh m {\n";
  const Case cases[] = {
      {"xof 0302txt 0064\nFrame Root {\n}\n", "Could not find any meshes in model"},
      {many_meshes, "Too many parts in model"},
  };
  for (const Case& c : cases) {
    const std::string path = WriteFile("refused.x", c.text);
    EngXfile model;
    DebugClearLog(0);
    // Unlike a fault within a mesh, these end the load with 0 and log two messages, the cause and
    // a general one.
    EXPECT_EQ(model.LoadFromFile(nullptr, path.c_str(), 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(LogContains(c.message)) << c.message;
    EXPECT_TRUE(LogContains("Failed to parse the xfile"));
    remove(path.c_str());
  }
  EngXfile model;
  DebugClearLog(0);
  // The folder and the name are joined with a slash, as the message shows.
  EXPECT_EQ(model.LoadFromFile("/nonexistent", "Deck.x", 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(LogContains("Could not open file </nonexistent/Deck.x>"));
  const std::string too_long(600, 'n');
  EXPECT_EQ(model.LoadFromFile(nullptr, too_long.c_str(), 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(LogContains("Invalid file name"));
  EXPECT_EQ(model.LoadFromFile(nullptr, nullptr, 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(LogContains("No file name"));

  // Over-long names in the file are cut, not copied past their buffers.
  std::string text = Framed(kReferencedMaterialList);
  // Only the definition is renamed, because the search text needs an opening brace after the name.
  // The reference in the mesh still says DeckSide, finds no material and leaves the part
  // untextured.
  text.replace(text.find("DeckSide {"), 8, long_name);
  text.replace(text.find("\"ds.tga\""), 8, "\"" + long_name + "\"");
  const std::string path = WriteFile("longnames.x", text);
  // This model was refused three times above and must still load, so a failed load leaves the
  // object usable.
  EXPECT_EQ(model.LoadFromFile(nullptr, path.c_str(), 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(model.GetPart(0)->texture_slot, -1);
  remove(path.c_str());
}
