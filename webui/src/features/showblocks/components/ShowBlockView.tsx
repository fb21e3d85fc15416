// One show block, drawn the way its kind asks: a setup link, a live preview, a compact file
// row, a card, an HTML snippet, an image, or the generic titled block with the file's content.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMemo, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import { isDesktop } from '../../../lib/desktop/setting';
import { SnippetFrame, type CardContext } from '../../snippet';
import { appNavigate, openLink } from '../../../entities/workspace';
import { attachmentQuery, rawAttachmentUrl, useAttachment } from '../api/attachment';
import { cardBodyQuery } from '../api/showApi';
import { attachmentsOf, fileOf, imageType, isActiveBlock, isHtmlBlock, isImageBlock, isTextBlock, shownVersion, versionsOf, type ShowBlock } from '../logic';
import { FilePreview, type PreviewView } from './FilePreview';
import { useImageUrl } from './useImageUrl';
import { PreviewCard, PreviewViewer } from './Preview';
import { Toolbar } from './Toolbar';
import { formatSize } from '../../../lib/fileSize';
import '../showblocks.css';

export interface ShowBlockProps {
  block: ShowBlock;
  todoId: string;
  projectId: string | null;
  messageId: string;
  host: { kind: string };
  onOpenPreviewInPanel?: (key: string) => void;
}

const decoder = new TextDecoder('utf-8', { fatal: true });
const textOf = (data: Uint8Array | undefined): string | null => {
  if (!data) return null;
  try {
    return decoder.decode(data);
  } catch {
    return null;
  }
};

export function ShowBlockView(props: ShowBlockProps) {
  const { block, todoId, host } = props;
  const [expanded, setExpanded] = useState(false);
  if (typeof block.cardRef === 'string' && block.cardRef.startsWith('qlm/')) {
    return (
      <a
        className="show-setup"
        href={`/t/${todoId}`}
        onClick={(e) => {
          if (e.button !== 0 || e.metaKey || e.ctrlKey || e.shiftKey) return;
          e.preventDefault();
          appNavigate(`/t/${todoId}`);
        }}
      >
        Open setup
      </a>
    );
  }
  if (block.url || block.localUrl) return host.kind === 'chat' ? <PreviewCard block={block} onOpenInPanel={props.onOpenPreviewInPanel} /> : <PreviewViewer block={block} />;
  if (block.display === 'link' && fileOf(block) && host.kind === 'chat' && !expanded) return <CompactRow block={block} onExpand={() => setExpanded(true)} />;
  return <FileBlock {...props} />;
}

function CompactRow({ block, onExpand }: { block: ShowBlock; onExpand(): void }) {
  const file = fileOf(block)!;
  const name = block.title || block.filename || file.originalName || 'file';
  const click = (e: MouseEvent) => {
    if (e.button === 0 && !e.ctrlKey && !e.metaKey && !e.shiftKey) {
      e.preventDefault();
      onExpand();
    } else if (!isDesktop() && !isActiveBlock(block)) {
      e.preventDefault();
      openLink(rawAttachmentUrl(file.id));
    }
  };
  return (
    <button type="button" className="show-row" title="Click to preview" onClick={click} onAuxClick={click}>
      <span className="show-row-icon" aria-hidden>
        ▤
      </span>
      <span className="show-row-name">{name}</span>
      {typeof file.fileSize === 'number' ? <span className="show-row-size">{formatSize(file.fileSize)}</span> : null}
    </button>
  );
}

function FileBlock({ block, todoId, projectId, host }: ShowBlockProps) {
  const qc = useQueryClient();
  const versions = versionsOf(block);
  const [choice, setChoice] = useState<string | null>(null);
  const [refresh, setRefresh] = useState(0);
  const shown = shownVersion(versions, choice);
  const capture = useRef<(() => void) | null>(null);
  const source = useRef<(() => void) | null>(null);
  // The file preview: of the shown version, or of a snippet's own HTML ("View source").
  const [preview, setPreview] = useState<{ view: PreviewView; source?: { html: string; name: string } } | null>(null);
  const openPreview = (view: PreviewView = 'preview') => setPreview({ view });
  const viewSource = (html: string, name: string) => setPreview({ view: 'source', source: { html, name } });
  const isCard = typeof block.cardRef === 'string' && !!block.cardRef;
  const html = !isCard && isHtmlBlock(block);
  const toolbar = (
    <Toolbar
      block={block}
      todoId={todoId}
      versions={versions}
      shown={shown}
      onChoose={setChoice}
      onCapture={isCard || html ? () => capture.current?.() : undefined}
      onViewSource={isCard || html ? () => source.current?.() : undefined}
      onOpenPreview={shown ? () => openPreview() : undefined}
      onRefresh={() => {
        if (shown) void qc.invalidateQueries({ queryKey: attachmentQuery(shown).queryKey });
        void qc.invalidateQueries({ queryKey: ['show-card'] });
        setRefresh((r) => r + 1);
      }}
    />
  );
  const title = block.title || block.filename || fileOf(block)?.originalName || (isCard ? block.cardRef! : '');
  const frame = (content: ReactNode) => (
    <>
      <TitledFrame key={refresh} title={title} typeLabel={block.type ?? 'file'} rawId={shown} active={isActiveBlock(block)} onOpenPreview={() => openPreview()} toolbar={toolbar}>
        {content}
      </TitledFrame>
      {preview?.source ? (
        <FilePreview name={preview.source.name} mime="text/html" data={new TextEncoder().encode(preview.source.html)} view="source" onClose={() => setPreview(null)} />
      ) : preview && shown ? (
        <AttachmentPreview block={block} version={shown} view={preview.view} onClose={() => setPreview(null)} />
      ) : null}
    </>
  );
  if (isCard) return frame(<CardContent block={block} todoId={todoId} projectId={projectId} host={host} captureRef={capture} sourceRef={source} onViewSource={viewSource} />);
  return frame(<FileContent block={block} todoId={todoId} version={shown} html={html} captureRef={capture} sourceRef={source} title={title} onViewSource={viewSource} onOpenPreview={() => openPreview()} />);
}

function AttachmentPreview({ block, version, view, onClose }: { block: ShowBlock; version: string; view: PreviewView; onClose(): void }) {
  const file = useAttachment(version);
  const name = block.filename || file.data?.originalName || fileOf(block)?.originalName || 'file';
  const data = file.isError ? new Error('not loaded') : (file.data?.data ?? null);
  return <FilePreview name={name} mime={block.mime || file.data?.mimeType} data={data} view={view} onClose={onClose} />;
}

// The title links to the raw file outside the desktop application, except for a file that would
// run as a page there (HTML, SVG, XML): that one opens in the sandboxed file preview.
function TitledFrame(props: { title: string; typeLabel: string; rawId: string | null; active: boolean; onOpenPreview(): void; toolbar: ReactNode; children: ReactNode }) {
  const { title, typeLabel, rawId, active, onOpenPreview, toolbar, children } = props;
  return (
    <section className="show-block" aria-label={title || typeLabel}>
      <header className="show-head">
        {title && rawId && active ? (
          <button type="button" className="show-title show-title-button" title="Open preview" onClick={onOpenPreview}>
            {title}
          </button>
        ) : title && rawId && !isDesktop() ? (
          <a className="show-title" href={rawAttachmentUrl(rawId)} target="_blank" rel="noopener noreferrer">
            {title}
          </a>
        ) : (
          <span className="show-title">{title || typeLabel}</span>
        )}
        {toolbar}
      </header>
      <div className="show-body">{children}</div>
    </section>
  );
}

type ViewSource = (html: string, fileName: string) => void;

function CardContent(props: { block: ShowBlock; todoId: string; projectId: string | null; host: { kind: string }; captureRef: { current: (() => void) | null }; sourceRef: { current: (() => void) | null }; onViewSource: ViewSource }) {
  const { block, todoId, projectId, host, captureRef, sourceRef, onViewSource } = props;
  const body = useQuery({ ...cardBodyQuery(projectId ?? '', block.cardRef!), enabled: !!projectId });
  const card = useMemo<CardContext>(
    () => ({
      name: block.cardRef!,
      host,
      block: { title: block.title ?? null, alias: block.alias ?? null },
      attachments: attachmentsOf(block).map((a) => ({ id: a.id, name: a.originalName ?? '', mime: a.mimeType ?? '', size: a.fileSize ?? 0 })),
    }),
    [block, host],
  );
  if (body.isPending && projectId) return <div className="show-loading" role="status" aria-label="Loading card" />;
  if (!body.data) return <Fallback note="The card could not be loaded." block={block} version={null} />;
  return <SnippetFrame html={body.data} title={block.title || block.cardRef} todoId={todoId} blockId={block.id} card={card} captureRef={captureRef} onViewSource={onViewSource} hostMenu viewSourceRef={sourceRef} />;
}

interface FileContentProps {
  block: ShowBlock;
  todoId: string;
  version: string | null;
  html: boolean;
  captureRef: { current: (() => void) | null };
  sourceRef: { current: (() => void) | null };
  title: string;
  onViewSource: ViewSource;
  onOpenPreview(): void;
}

function FileContent({ block, todoId, version, html, captureRef, sourceRef, title, onViewSource, onOpenPreview }: FileContentProps) {
  const file = useAttachment(version);
  const [broken, setBroken] = useState(false);
  const image = isImageBlock(block);
  const url = useImageUrl(image ? file.data?.data : null, imageType(block.mime ?? file.data?.mimeType, block.filename ?? file.data?.originalName ?? ''));
  if (!version) return <p className="show-note">{block.generationCompleted === false ? 'Preparing…' : 'Nothing to show.'}</p>;
  if (file.isPending) return <div className="show-loading" role="status" aria-label="Loading file" />;
  if (file.isError) return <p className="show-note">The file could not be loaded.</p>;
  if (html) {
    const text = textOf(file.data.data);
    if (text != null) return <SnippetFrame html={text} title={title} todoId={todoId} blockId={block.id} captureRef={captureRef} onViewSource={onViewSource} hostMenu viewSourceRef={sourceRef} />;
  }
  if (image && url && !broken) {
    return (
      <button type="button" className="show-image" onClick={onOpenPreview} aria-label={`Open ${title || 'image'}`}>
        <img src={url} alt={title} onError={() => setBroken(true)} />
      </button>
    );
  }
  return <Fallback block={block} version={version} />;
}

function Fallback({ block, version, note }: { block: ShowBlock; version: string | null; note?: string }) {
  const file = useAttachment(version);
  const text = isTextBlock(block) || !block.mime ? textOf(file.data?.data) : null;
  return (
    <>
      {note ? <p className="show-note">{note}</p> : null}
      {text != null ? <pre className="show-text">{text}</pre> : typeof block.content === 'string' && block.content ? <pre className="show-text">{block.content}</pre> : <p className="show-note">No preview for this file.</p>}
    </>
  );
}
