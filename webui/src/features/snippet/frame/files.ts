// Frame side: workspace files the snippet references, fetched through the page on demand.
export const fileScript = `(function(){
var Q=window.__qlm,seq=0,cache={},pending={};
Q.on(function(d){if(!d||typeof d!=='object')return;var p=pending[d.id];if(!p)return;
if(d.__type==='snippet-ack')p.ack();else if(d.__type==='snippet-progress')p.progress(d.pct);else if(d.__type==='snippet-file')p.file(d);});
function fetchFile(path,onPct){if(cache[path])return cache[path];
var pr=new Promise(function(res){var id='lz'+(++seq),timer=null,done=false;
function end(v){if(done)return;done=true;clearTimeout(timer);delete pending[id];if(!v)delete cache[path];res(v);}
function wait(ms){clearTimeout(timer);timer=setTimeout(function(){end(null);},ms);}
pending[id]={ack:function(){wait(90000);},progress:function(p){wait(90000);if(onPct)onPct(p);},
file:function(d){if(!d.buf)return end(null);end(URL.createObjectURL(new Blob([d.buf],{type:d.mime||'application/octet-stream'})));}};
wait(8000);Q.post({__type:'snippet-fetch',id:id,path:path});});
cache[path]=pr;return pr;}
function loadImg(img){var p=img.getAttribute('data-lazy-src');if(!p)return;fetchFile(p).then(function(u){if(u){img.src=u;img.removeAttribute('data-lazy-src');}});}
var io='IntersectionObserver' in window?new IntersectionObserver(function(es){es.forEach(function(e){if(e.isIntersecting){io.unobserve(e.target);loadImg(e.target);}});},{rootMargin:'200px'}):null;
document.querySelectorAll('img[data-lazy-src]').forEach(function(img){if(io)io.observe(img);else loadImg(img);});
function sources(el){var out=[];if(el.hasAttribute('data-lazy-src'))out.push(el);el.querySelectorAll('source[data-lazy-src]').forEach(function(s){out.push(s);});return out;}
function loadSources(el,onPct){return Promise.all(sources(el).map(function(s){return fetchFile(s.getAttribute('data-lazy-src'),onPct).then(function(u){if(u){s.src=u;s.removeAttribute('data-lazy-src');}return !!u;});})).then(function(r){var any=r.some(Boolean);if(any)el.load();return any;});}
document.querySelectorAll('audio').forEach(function(a){if(sources(a).length)loadSources(a);});
document.querySelectorAll('video').forEach(function(v){
var poster=v.getAttribute('data-lazy-poster');if(poster)fetchFile(poster).then(function(u){if(u){v.poster=u;v.removeAttribute('data-lazy-poster');}});
if(!sources(v).length)return;
var wrap=document.createElement('div');wrap.className='__qlm-video';v.parentNode.insertBefore(wrap,v);wrap.appendChild(v);
var b=document.createElement('button');b.type='button';b.className='__qlm-play';b.setAttribute('aria-label','Load and play video');b.textContent='\\u25B6';wrap.appendChild(b);
b.addEventListener('click',function(){b.disabled=true;b.className='__qlm-play __qlm-busy';b.textContent='0%';
loadSources(v,function(p){b.textContent=p+'%';}).then(function(ok){if(ok){b.remove();v.play().catch(function(){});}else{b.disabled=false;b.className='__qlm-play';b.textContent='\\u25B6';}});});});
document.addEventListener('click',function(e){var a=e.target&&e.target.closest?e.target.closest('a[data-lazy-href]'):null;if(!a)return;e.preventDefault();if(!e.isTrusted)return;
var p=a.getAttribute('data-lazy-href'),parts=p.replace(/[?#].*$/,'').split(/[\\\\/]/).filter(Boolean);
Q.post({__type:'snippet-download',path:p,filename:a.getAttribute('download')||parts[parts.length-1]||'download'});},true);
})();`;

// Frame side: the content's size, the page's theme, wheel turns and self-capture.
export const sizeScript = `(function(){
var Q=window.__qlm,de=document.documentElement;
function report(){var b=document.body;if(!b)return;var h=b.scrollHeight;
if(de.scrollWidth>de.clientWidth)h+=window.innerHeight-de.clientHeight;
var right=0;for(var i=0;i<b.children.length;i++){var r=b.children[i].getBoundingClientRect();if(r.right>right)right=r.right;}
Q.post({__type:'snippet-size',h:h,rightGap:Math.max(0,window.innerWidth-right)});}
if('ResizeObserver' in window)new ResizeObserver(report).observe(document.body);
window.addEventListener('load',report);report();
window.addEventListener('wheel',function(){Q.post({__type:'snippet-wheel'});},{passive:true});
function capture(){try{
var kids=[].slice.call(document.body.children).filter(function(c){return c.id!=='__qlm-error'&&c.tagName!=='SCRIPT';});
var x=0,y=0,w=window.innerWidth,h=window.innerHeight;
if(kids.length){var l=1e9,t=1e9,r=-1e9,bm=-1e9;kids.forEach(function(c){var q=c.getBoundingClientRect();l=Math.min(l,q.left);t=Math.min(t,q.top);r=Math.max(r,q.right);bm=Math.max(bm,q.bottom);});x=l;y=t;w=Math.max(1,r-l);h=Math.max(1,bm-t);}
var clone=de.cloneNode(true);clone.querySelectorAll('script').forEach(function(s){s.remove();});
var xml=new XMLSerializer().serializeToString(clone);
var svg='<svg xmlns="http://www.w3.org/2000/svg" width="'+w+'" height="'+h+'"><rect width="100%" height="100%" fill="white"/><foreignObject x="'+(-x)+'" y="'+(-y)+'" width="'+window.innerWidth+'" height="'+Math.max(window.innerHeight,de.scrollHeight)+'">'+xml+'</foreignObject></svg>';
var img=new Image(),dpr=window.devicePixelRatio||1;
img.onload=function(){try{var c=document.createElement('canvas');c.width=Math.ceil(w*dpr);c.height=Math.ceil(h*dpr);var g=c.getContext('2d');g.scale(dpr,dpr);g.drawImage(img,0,0);Q.post({__type:'snippet-screenshot',url:c.toDataURL('image/png')});}catch(e){Q.post({__type:'snippet-screenshot',error:String(e&&e.message||e)});}};
img.onerror=function(){Q.post({__type:'snippet-screenshot',error:'Could not rasterize the snippet'});};
img.src='data:image/svg+xml;charset=utf-8,'+encodeURIComponent(svg);
}catch(e){Q.post({__type:'snippet-screenshot',error:String(e&&e.message||e)});}}
Q.on(function(d){if(d==='__capture'){capture();return;}
if(d&&d.__type==='snippet-theme'){de.setAttribute('style',String(d.css||''));var m=document.querySelector('meta[name="color-scheme"]');if(m)m.setAttribute('content',d.dark?'dark':'light');}});
})();`;
