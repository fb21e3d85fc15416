#include "src/lib/run_app.h"

#include "context/config.h"
#include "src/lib/process_args.h"

namespace quellmoth::context {
extern const WebAssetTable web_asset_table;
}

namespace quellmoth::lib {

int run_app() {
    platform::Builder builder = app_builder(process_args());
    platform::Context context = context::build_context_thread(context::web_asset_table);
    return platform::run(std::move(builder), std::move(context), on_run_event);
}

}  // namespace quellmoth::lib
