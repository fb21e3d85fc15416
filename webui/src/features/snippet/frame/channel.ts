// Frame side, first script: the one channel to the page. Every message carries this document's
// key, which only the harness knew; a document the frame navigates to has no key and so no
// channel. Listeners only hear the parent window.
export const channelScript = (key: string) => `(function(){
var K=${JSON.stringify(key)},P=window.parent,L=[];
function post(m,t){m.__k=K;P.postMessage(m,'*',t||[]);}
window.addEventListener('message',function(e){if(e.source!==P)return;for(var i=0;i<L.length;i++)L[i](e.data);});
Object.defineProperty(window,'__qlm',{value:Object.freeze({post:post,on:function(f){L.push(f);}})});
})();`;

// Shows uncaught errors and unhandled rejections of the snippet, its inline scripts included.
export const errorScript = `(function(){
var box=document.getElementById('__qlm-error');
function show(x){if(!box)return;var t=x&&x.stack?x.stack:String(x);box.textContent+=(box.textContent?'\\n':'')+t;box.hidden=false;}
window.addEventListener('error',function(e){show(e.error||e.message);});
window.addEventListener('unhandledrejection',function(e){show(e.reason);});
})();`;

export const todoScript = `(function(){
var Q=window.__qlm,seq=0,pending={};
function call(action,args){return new Promise(function(res,rej){
var id='td'+(++seq),timer=null;
function arm(ms){if(timer)clearTimeout(timer);timer=ms==null?null:setTimeout(function(){delete pending[id];rej(new Error(action+' timed out'));},ms);}
pending[id]={res:res,rej:rej,arm:arm,stop:function(){if(timer)clearTimeout(timer);}};
if(action!=='connect')arm(120000);
Q.post({__type:'todo-call',id:id,action:action,args:args});});}
Q.on(function(d){if(!d||typeof d!=='object')return;var p=pending[d.id];if(!p)return;
if(d.__type==='todo-wait'){p.arm(typeof d.ms==='number'?d.ms:null);return;}
if(d.__type!=='todo-reply')return;p.stop();delete pending[d.id];
if(d.error)p.rej(new Error(String(d.error)));else p.res(d.result);});
window.todo={
exec:function(cmd,o){return call('exec',{cmd:String(cmd),timeout:o&&o.timeout!=null?o.timeout:30});},
chat:function(text){return call('chat',{text:text});},
show:function(data,o){return call('show',{data:data,opts:o||{}});},
connect:function(key,o){return call('connect',{toolKey:key==null?'':String(key),reason:o&&o.reason?String(o.reason):''});}
};})();`;

export const cardScript = `(function(){
var Q=window.__qlm,ctx=null,waiters=[],seq=0,cache={},pending={};
Q.on(function(d){if(!d||typeof d!=='object')return;
if(d.__type==='card-init'){ctx={card:d.card,host:d.host,block:d.block,attachments:d.attachments,protocol:d.protocol};var w=waiters;waiters=[];w.forEach(function(f){f(ctx);});}
else if(d.__type==='card-file'){var p=pending[d.id];if(!p)return;delete pending[d.id];p(d);}});
window.todo.card=function(){return ctx?Promise.resolve(ctx):new Promise(function(r){waiters.push(r);});};
window.todo.readAttachment=function(aid){aid=String(aid);if(cache[aid])return cache[aid];
var pr=new Promise(function(res,rej){var id='cf'+(++seq);
var t=setTimeout(function(){delete pending[id];delete cache[aid];rej(new Error('card-fetch timed out'));},30000);
pending[id]=function(d){clearTimeout(t);if(d.dataUri)res(d.dataUri);else{delete cache[aid];rej(new Error(d.error||'attachment unavailable'));}};
Q.post({__type:'card-fetch',id:id,attachmentId:aid});});
cache[aid]=pr;return pr;};
})();`;

export const cardReadyScript = `window.__qlm.post({__type:'card-ready'});`;
