// The frame-rate overlay of "Show FPS Counter": frames counted over each second.
import { useEffect, useState } from 'react';
import { usePageSettings } from '../../../entities/settings';

function Counter() {
  const [fps, setFps] = useState<number | null>(null);
  useEffect(() => {
    let frames = 0;
    let start = performance.now();
    let handle = requestAnimationFrame(function tick(now) {
      frames++;
      if (now - start >= 1000) {
        setFps(Math.round((frames * 1000) / (now - start)));
        frames = 0;
        start = now;
      }
      handle = requestAnimationFrame(tick);
    });
    return () => cancelAnimationFrame(handle);
  }, []);
  return (
    <div className="fps-overlay" aria-hidden="true">
      {fps === null ? '… FPS' : `${fps} FPS`}
    </div>
  );
}

export function FpsOverlay() {
  const shown = usePageSettings((s) => s.showFps);
  return shown ? <Counter /> : null;
}
