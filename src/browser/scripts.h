// Scripts that the native browser runs in its panes' pages.
#pragma once

#include <string>
#include <string_view>

namespace quellmoth::browser {

// Reports same-document navigations of the top window as {"t":"nav"} page messages.
inline constexpr std::string_view NAV_REPORT_SCRIPT =
    R"JS((function(){if(window.top!==window)return;var p=function(){try{window.ipc.postMessage('{"t":"nav"}')}catch(e){}};['pushState','replaceState'].forEach(function(k){var o=history[k];history[k]=function(){var r=o.apply(this,arguments);p();return r}});addEventListener('popstate',p);addEventListener('hashchange',p)})();)JS";

// The evaluation wrapper: HEAD, the request id, MIDDLE, the expression, a line feed, TAIL.
inline constexpr std::string_view EVAL_WRAPPER_HEAD = R"JS((function(){var i=")JS";
inline constexpr std::string_view EVAL_WRAPPER_MIDDLE =
    R"JS(",p=function(o){o.t="r";o.i=i;var s;try{s=JSON.stringify(o)}catch(e){s=JSON.stringify({t:"r",i:i,ok:false,e:"result is not serializable: "+e})}window.ipc.postMessage(s)};try{Promise.resolve((function(){return ()JS";
inline constexpr std::string_view EVAL_WRAPPER_TAIL =
    R"JS();})()).then(function(v){p({ok:true,v:v===undefined?null:v})},function(e){p({ok:false,e:String(e&&e.message||e)})})}catch(e){p({ok:false,e:String(e&&e.message||e)})}})();)JS";

// EVAL_WRAPPER_TEMPLATE filled with a request id and an expression.
std::string eval_wrapper(std::string_view request_id, std::string_view expr);

// history.go(delta), or window.stop() for 0.
std::string history_script(int delta);

}  // namespace quellmoth::browser
