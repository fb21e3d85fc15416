// One template in the registry: its name, what it does, its categories, likes and the start.
import type { CSSProperties } from 'react';
import type { TemplateStats, TodoTemplate } from '../../../lib/api/router';
import { categoryHue, categoryOf } from '../utils/categories';

export function TemplateCard({
  template,
  stats,
  onLike,
  onStart,
}: {
  template: TodoTemplate;
  stats: TemplateStats | undefined;
  onLike(): void;
  onStart(): void;
}) {
  const liked = Boolean(stats?.isLiked);
  return (
    <li className="registry-card">
      <div className="registry-card-head">
        <h3>{template.name}</h3>
        <button
          type="button"
          className="like-button small"
          aria-pressed={liked}
          aria-label={`${liked ? 'Unlike' : 'Like'} ${template.name}`}
          onClick={onLike}
          disabled={!stats}
        >
          <span aria-hidden="true">{liked ? '♥' : '♡'}</span> {stats?.likes ?? 0}
        </button>
      </div>
      {template.description ? <p className="registry-card-text">{template.description}</p> : null}
      <div className="registry-card-foot">
        <span className="category-tags">
          {(template.categories ?? []).map((id) => (
            <span key={id} className="category-tag" style={{ '--cat-hue': categoryHue(id) } as CSSProperties}>
              {categoryOf(id)?.name ?? id}
            </span>
          ))}
        </span>
        <button type="button" className="primary small" aria-label={`Start ${template.name}`} onClick={onStart}>
          Start
        </button>
      </div>
    </li>
  );
}
