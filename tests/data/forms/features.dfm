object Form1: TForm1
  Caption = 'It''s '#13#10'two'#$263A#$D83D +
    #$DE00'!'
  Value = 1.5E+02
  When = 12.0d
  Hex = $7FFFFFFF
  Neg = -42
  Font.Style = [fsBold, fsItalic]
  Empty = []
  Lines.Strings = (
    'one'
    'two')
  Cols = <
    item
      Width = 10
    end
    item [2]
    end>
  Data = {
    0A0B0C
    0D}
  object TTimer
  end
  inherited Panel1: TPanel [3]
    inline Frame1: TFrame1
    end
  end
end
