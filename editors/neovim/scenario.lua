-- Neovim support for the two text files of a scenario: the line description
-- (LINE_linea.txt) and the service description (LINE_TRAIN-.txt). They are
-- read and written as Windows-1252 with CR LF line ends, and each buffer is
-- attached to one `scenario-tool lsp` per folder (a file's partner is found
-- by name in its folder) for diagnostics, quick fixes and formatting.
--
--   require('scenario').setup({ cmd = { '/path/to/scenario-tool', 'lsp' } })
--
-- Works with Neovim 0.7 and later.
local M = {}

local filetypes = {
  { pattern = '*_linea.txt', filetype = 'scenario-line' },
  { pattern = '*-.txt', filetype = 'scenario-service' },
}

-- The client of a folder, started on first use.
local function attach(bufnr, cmd)
  local name = vim.api.nvim_buf_get_name(bufnr)
  local root = vim.fn.fnamemodify(name, ':p:h')
  local config = { name = 'scenario', cmd = cmd, root_dir = root }
  if vim.lsp.start then
    vim.lsp.start(config, { bufnr = bufnr })
    return
  end
  for _, client in pairs(vim.lsp.get_active_clients()) do
    if client.name == 'scenario' and client.config.root_dir == root and not client.is_stopped() then
      vim.lsp.buf_attach_client(bufnr, client.id)
      return
    end
  end
  local id = vim.lsp.start_client(config)
  if id then
    vim.lsp.buf_attach_client(bufnr, id)
  end
end

function M.setup(opts)
  opts = opts or {}
  local cmd = opts.cmd or { 'scenario-tool', 'lsp' }
  local group = vim.api.nvim_create_augroup('scenario', { clear = true })
  local saved_encodings
  for _, f in ipairs(filetypes) do
    -- Read the file as Windows-1252 whatever the user's 'fileencodings'.
    vim.api.nvim_create_autocmd('BufReadPre', {
      group = group,
      pattern = f.pattern,
      callback = function()
        saved_encodings = vim.o.fileencodings
        vim.o.fileencodings = 'cp1252'
      end,
    })
    vim.api.nvim_create_autocmd({ 'BufReadPost', 'BufNewFile' }, {
      group = group,
      pattern = f.pattern,
      callback = function(args)
        if saved_encodings then
          vim.o.fileencodings = saved_encodings
          saved_encodings = nil
        end
        vim.bo[args.buf].fileencoding = 'cp1252'
        if vim.api.nvim_buf_line_count(args.buf) == 1 and vim.fn.filereadable(args.file) == 0 then
          vim.bo[args.buf].fileformat = 'dos'
        end
        vim.bo[args.buf].filetype = f.filetype
      end,
    })
    vim.api.nvim_create_autocmd('FileType', {
      group = group,
      pattern = f.filetype,
      callback = function(args)
        attach(args.buf, cmd)
      end,
    })
  end
end

return M
