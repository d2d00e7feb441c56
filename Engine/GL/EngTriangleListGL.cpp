/*
 * Draws runs of triangles from the client arrays of an EngTriangleList with fixed-function OpenGL.
 * DrawTrianglesSet_GL binds the list's texture unless bound_texture_ says it is bound already,
 * then enables the arrays that type_ calls for, draws, and disables them again. Several such calls
 * can follow one another, and CleanupAfterDrawing_GL has to end the run, since a stale
 * bound_texture_ would suppress a bind that other drawing has made necessary.
 */
#include <GL/glew.h>

#include "EngDebug.h"
#include "EngTexture.h"
#include "EngTriangleList.h"

void EngTriangleList::DrawTrianglesSet_GL(EngUInt32 first, EngUInt32 count) {
  if (!created_) return;
  // A run of draws of one list binds its texture once.
  if (texture_) {
    if (texture_ != bound_texture_) {
      texture_->BindTexture_GL();
      bound_texture_ = texture_;
    }
  } else {
    bound_texture_ = nullptr;
  }
  // first and count are in triangles, GL wants vertices: first 2 and count 4 draw 12 vertices from
  // vertex 6.
  GLint start = static_cast<GLint>(3 * first);
  GLsizei vertices = static_cast<GLsizei>(3 * count);
  switch (type_) {
    case 1:
      glEnableClientState(GL_VERTEX_ARRAY);
      glVertexPointer(3, GL_FLOAT, 0, positions_);
      glDrawArrays(GL_TRIANGLES, start, vertices);
      glDisableClientState(GL_VERTEX_ARRAY);
      glEnable(GL_TEXTURE_2D);
      break;
    case 3:
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_NORMAL_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glVertexPointer(3, GL_FLOAT, 0, positions_);
      glNormalPointer(GL_FLOAT, 0, normals_);
      glTexCoordPointer(2, GL_FLOAT, 0, texcoords_);
      glDrawArrays(GL_TRIANGLES, start, vertices);
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisableClientState(GL_NORMAL_ARRAY);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      break;
    case 5:
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      glVertexPointer(3, GL_FLOAT, 0, positions_);
      glTexCoordPointer(2, GL_FLOAT, 0, texcoords_);
      glColorPointer(4, GL_FLOAT, 0, colours_);
      glDrawArrays(GL_TRIANGLES, start, vertices);
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glDisableClientState(GL_COLOR_ARRAY);
      break;
    case 7:
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      glVertexPointer(3, GL_FLOAT, 0, positions_);
      glColorPointer(4, GL_FLOAT, 0, colours_);
      glDrawArrays(GL_TRIANGLES, start, vertices);
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisableClientState(GL_COLOR_ARRAY);
      break;
    default:
      DebugErrorAlt(__PRETTY_FUNCTION__, "Type %d not implemented yet", type_);
      break;
  }
}

void EngTriangleList::CleanupAfterDrawing_GL() {
  if (texture_) glBindTexture(GL_TEXTURE_2D, 0);
  // Drawing with a colour array leaves the current GL colour undefined, so it is set back to white
  // for whatever is drawn next.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  bound_texture_ = nullptr;
}
