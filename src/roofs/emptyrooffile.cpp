#include "roofs/emptyrooffile.h"

#include "common/enginesteps.h"
#include "roofs/rooffile.h"

namespace wendrake {

void GenerateEmptyRoofFile(EngineContext& ctx, int32_t format) {
  FileRequest request;
  request.title = "Set Name for empty Roof-File";
  request.prompt = "enter name for an empty CC" + std::to_string(format) + "-roof-graphics file.";
  request.actionCaption = "Generate";
  request.suggestedName = "empty.rfm";
  request.filter = "special/any";
  std::optional<FileItem> item = ctx.dialogs().saveFile(request);
  if (!item) return;
  // A file the user may not write is refused by the output step itself, in the words every engine
  // uses for it.
  const roof::Form form = roof::Form::CC3Plus;
  auto out = createOutput(ctx, *item, roof::fileKindOf(form, false));
  if (!out) return;
  roof::writeHeader(*out, form, roof::tagOf(form, false), 0, {0, 0});
  for (int i = 0; i < roof::kEmptyFileUnusedWords; ++i) out->writeInt32(roof::kUnusedVertex);
  finishOutput(ctx, *out);
}

}  // namespace wendrake
